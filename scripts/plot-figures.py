#!/usr/bin/env python3
"""Draws the user's guide's figures from the CSV files that qrw-measure writes.

Usage: plot-figures.py [FOLDER]   (default docs/plots: reads FOLDER/*.csv, writes FOLDER/*.png)

The figures use the editor's palette: dark panels, cream text, amber for the main line.
"""

import csv
import math
import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (the back-end is chosen first)

# The editor's palette (ui/Palette.h).
PANEL_TOP = "#2d3236"
PANEL_BOTTOM = "#1e2225"
TEXT = "#d9cfb8"
TEXT_DIM = "#8f887a"
ACCENT = "#ffb547"
RED = "#c8452f"
METER_FACE = "#f3e4bd"
POINTER = "#f2eddf"
GREEN = "#8fc97a"
BLUE = "#7fb2d9"
LINES = [ACCENT, POINTER, BLUE, GREEN, RED, TEXT_DIM, METER_FACE]

plt.rcParams.update({
    "figure.facecolor": PANEL_BOTTOM,
    "axes.facecolor": PANEL_TOP,
    "axes.edgecolor": TEXT_DIM,
    "axes.labelcolor": TEXT,
    "axes.titlecolor": TEXT,
    "axes.titleweight": "bold",
    "axes.grid": True,
    "grid.color": "#454b50",
    "grid.linewidth": 0.6,
    "xtick.color": TEXT_DIM,
    "ytick.color": TEXT_DIM,
    "text.color": TEXT,
    "legend.facecolor": PANEL_BOTTOM,
    "legend.edgecolor": TEXT_DIM,
    "legend.labelcolor": TEXT,
    "font.size": 11,
    "axes.titlesize": 13,
    "lines.linewidth": 2.0,
    "savefig.dpi": 110,
})


def read(folder, name):
    """A CSV file as a dict of columns (lists of floats)."""
    with open(folder / f"{name}.csv", newline="") as file:
        rows = list(csv.reader(file))
    header, values = rows[0], rows[1:]
    return {column: [float(row[i]) for row in values] for i, column in enumerate(header)}


def save(figure, folder, name):
    figure.tight_layout()
    figure.savefig(folder / f"{name}.png")
    plt.close(figure)
    print(folder / f"{name}.png")


def static_curve(folder):
    data = read(folder, "static-curve")
    x = data["input_dbfs"]
    figure, (knees, ratios) = plt.subplots(1, 2, figsize=(12, 5.6), sharey=True)

    for axes in (knees, ratios):
        axes.plot(x, x, color=TEXT_DIM, linewidth=1, linestyle="--", label="1:1 (no compression)")
        axes.axvline(-30, color=RED, linewidth=1, linestyle=":")
        axes.text(-29.5, -58, "threshold\n-30 dB", color=RED, fontsize=9)
        axes.set_xlabel("Input level (dBFS)")
        axes.set_xlim(-60, 0)
        axes.set_ylim(-60, 0)
        axes.set_aspect("equal")

    for column, label, colour in (("knee0_r4", "knee 0 dB (hard)", POINTER), ("knee6_r4", "knee 6 dB", ACCENT),
                                  ("knee12_r4", "knee 12 dB", BLUE)):
        knees.plot(x, data[column], color=colour, label=label)
    knees.set_title("Knee at ratio 4:1")
    knees.set_ylabel("Output level (dBFS)")
    knees.legend(loc="upper left")

    for column, label, colour in (("r1.5_knee6", "1.5:1", GREEN), ("r2_knee6", "2:1", BLUE), ("knee6_r4", "4:1", ACCENT),
                                  ("r10_knee6", "10:1", POINTER), ("r20_knee6", "20:1", RED)):
        ratios.plot(x, data[column], color=colour, label=label)
    ratios.set_title("Ratio at knee 6 dB")
    ratios.legend(loc="upper left", title="ratio", title_fontsize=10)
    save(figure, folder, "static-curve")


def step_response(folder):
    data = read(folder, "step-response")
    t = data["time_ms"]
    figure, axes = plt.subplots(figsize=(12, 5.2))

    for column, label, colour in (("fast_gr_db", "fast: attack 2 ms, release 60 ms", ACCENT),
                                  ("medium_gr_db", "medium: attack 15 ms, release 250 ms", BLUE),
                                  ("slow_gr_db", "slow: attack 60 ms, release 1000 ms", POINTER)):
        axes.plot(t, data[column], color=colour, label=label)

    axes.axhline(-15 * 0.632, color=TEXT_DIM, linewidth=1, linestyle=":")
    axes.axhline(-15 * 0.368, color=TEXT_DIM, linewidth=1, linestyle=":")
    axes.text(4300, -15 * 0.632 - 0.8, "63 % of the attack", color=TEXT_DIM, fontsize=9, ha="right")
    axes.text(4300, -15 * 0.368 + 0.3, "63 % of the release", color=TEXT_DIM, fontsize=9, ha="right")
    axes.axvspan(200, 1700, color=ACCENT, alpha=0.08)
    axes.text(950, 0.6, "tone at -10 dBFS: 20 dB over the threshold", color=ACCENT, fontsize=10, ha="center")
    axes.text(950, -14.3, "15 dB of gain reduction at 4:1", color=ACCENT, fontsize=10, ha="center")
    axes.text(100, 0.6, "-40 dBFS", color=TEXT_DIM, fontsize=10, ha="center")
    axes.text(3200, 0.6, "back to -40 dBFS", color=TEXT_DIM, fontsize=10, ha="center")
    axes.set_title("Gain reduction for a step of 30 dB and back (threshold -30 dB, 4:1, hard knee)")
    axes.set_xlabel("Time (ms)")
    axes.set_ylabel("Gain reduction (dB)")
    axes.set_xlim(0, 4700)
    axes.set_ylim(-16.5, 1.8)
    axes.legend(loc="lower right")
    save(figure, folder, "step-response")


def log_frequency_axis(axes, low, high):
    axes.set_xscale("log")
    axes.set_xlim(low, high)
    ticks = [t for t in (10, 20, 30, 50, 100, 200, 300, 500, 1000, 2000, 5000, 10000, 20000) if low <= t <= high]
    axes.set_xticks(ticks)
    axes.set_xticklabels([f"{t // 1000} k" if t >= 1000 else str(t) for t in ticks])
    axes.set_xlabel("Frequency (Hz)")


def sidechain_filter(folder):
    data = read(folder, "sidechain-filter")
    f = data["frequency_hz"]
    figure, axes = plt.subplots(figsize=(11, 5.2))

    for (column, colour) in zip(("hpf30_db", "hpf60_db", "hpf120_db", "hpf250_db"), (GREEN, BLUE, ACCENT, POINTER)):
        setting = int(column[3:-3])
        axes.plot(f, data[column], color=colour, label=f"SC HPF {setting} Hz")
        axes.plot([setting], [-3], marker="o", color=colour, markersize=6)

    axes.axhline(-3, color=TEXT_DIM, linewidth=1, linestyle=":")
    axes.text(11, -2.5, "-3 dB", color=TEXT_DIM, fontsize=9)
    axes.axhspan(-52, -48, color=RED, alpha=0.12)
    axes.text(1900, -47, "below the measurement's floor", color=RED, fontsize=9, ha="right")
    log_frequency_axis(axes, 10, 2000)
    axes.set_ylim(-50, 3)
    axes.set_title("What the detector hears: the side-chain high-pass filter")
    axes.set_ylabel("Level at the detector (dB)")
    # Lower left lies under the curves' stop bands, clear of the floor's band and its label.
    axes.legend(loc="center right")
    save(figure, folder, "sidechain-filter")


def spectrum(folder, name, products_name, tone_label, products_are_folded):
    data = read(folder, name)
    products = read(folder, products_name)
    f = data["frequency_hz"]
    figure, panels = plt.subplots(3, 1, figsize=(11, 9.5), sharex=True)

    for axes, column, title, colour in zip(panels, ("clean_db", "warm_db", "tape_db"), ("Clean", "Warm", "Tape"),
                                           (POINTER, ACCENT, BLUE)):
        axes.fill_between(f, data[column], -200, color=colour, alpha=0.15)
        axes.plot(f, data[column], color=colour, linewidth=1.4)
        axes.set_ylim(-200, 10)
        axes.set_yticks(range(-200, 1, 40))
        axes.set_ylabel("Level (dBFS)")
        axes.set_title(f"{title}: {tone_label}", loc="left")

        for i, harmonic in enumerate(products["harmonic"]):
            level = products[column][i]
            at = products["folded_hz" if products_are_folded else "harmonic_hz"][i]
            if level > -190 and (products_are_folded or harmonic >= 2):
                label = f"H{int(harmonic)}" + ("\u2192" if products_are_folded else "")
                axes.annotate(label, (at, level), xytext=(0, 6), textcoords="offset points", ha="center",
                              fontsize=8, color=TEXT)

        if products_are_folded:
            axes.axhline(-110, color=RED, linewidth=1, linestyle=":")
            axes.text(22, -106, "-110 dB", color=RED, fontsize=9)

    log_frequency_axis(panels[-1], 20, 24000)
    save(figure, folder, name)


def mix_response(folder):
    data = read(folder, "mix-response")
    f = data["frequency_hz"]
    figure, axes = plt.subplots(figsize=(11, 5.2))
    axes.plot(f, data["undelayed_dry_db"], color=RED, linewidth=1.2,
              label="if the dry signal were not delayed: a comb of notches")
    axes.plot(f, data["aligned_db"], color=ACCENT, linewidth=2.4, label="QRW Compressor: dry delayed by the latency")
    log_frequency_axis(axes, 20, 20000)
    axes.set_ylim(-40, 6)
    axes.set_title("Mix at 50 % (Warm), against the input delayed by the latency")
    axes.set_ylabel("Gain (dB)")
    axes.legend(loc="lower left")
    save(figure, folder, "mix-response")


def lookahead_step(folder):
    data = read(folder, "lookahead-step")
    t = data["time_ms"]
    without, with5 = data["lookahead0_gr_db"], data["lookahead5_gr_db"]
    final = with5[-1]
    arrival = t.index(0.0)
    figure, axes = plt.subplots(figsize=(11, 5.2))

    axes.axvspan(0, 30, color=ACCENT, alpha=0.08)
    axes.axvline(0, color=TEXT_DIM, linewidth=1)
    axes.text(0.4, 1.0, "the step reaches the output", color=TEXT_DIM, fontsize=10)
    axes.axvline(-5, color=ACCENT, linewidth=1, linestyle=":")
    axes.text(-5.4, -6, "with 5 ms of\nlookahead the\ndetector hears\nthe step here", color=ACCENT, fontsize=9, ha="right",
              va="center")
    axes.text(-9.6, -19.3, "-40 dBFS", color=TEXT_DIM, fontsize=10)
    axes.text(15, -11, "square wave at -10 dBFS:\n20 dB over the threshold", color=ACCENT, fontsize=10, ha="center")
    axes.axhline(0.9 * final, color=TEXT_DIM, linewidth=1, linestyle=":")
    axes.text(29.5, 0.9 * final + 0.4, f"90 % of the final {-final:.0f} dB", color=TEXT_DIM, fontsize=9, ha="right")

    axes.plot(t, without, color=POINTER, label="no lookahead")
    axes.plot(t, with5, color=ACCENT, label="lookahead 5 ms")
    axes.plot([0], [with5[arrival]], marker="o", color=ACCENT, markersize=7)
    axes.annotate(f"{with5[arrival]:.1f} dB as it arrives", (0, with5[arrival]), xytext=(-12, -4),
                  textcoords="offset points", ha="right", va="top", color=ACCENT, fontsize=10)

    axes.set_title("A step of 30 dB into 10:1 (attack 1 ms), with and without lookahead")
    axes.set_xlabel("Time from the step's arrival at the output (ms)")
    axes.set_ylabel("Gain reduction (dB)")
    axes.set_xlim(-10, 30)
    axes.set_ylim(-20, 2)
    axes.legend(loc="center right")
    save(figure, folder, "lookahead-step")


# The demo loop's hits from 1.9 to 3.1 s (tools/DemoSignal.cpp); a hi-hat comes with every one.
DRUM_HITS = ((2.0, "kick"), (2.25, "hi-hat"), (2.5, "snare"), (2.75, "kick"), (3.0, "kick"))


def level_panel(axes, threshold):
    """An upper panel of input levels, with the threshold and the loop's hits named above them."""
    axes.axhline(threshold, color=RED, linewidth=1.2, linestyle=":")
    axes.text(0.995, threshold, f"threshold {threshold} dB", color=RED, fontsize=9, ha="right", va="center",
              transform=axes.get_yaxis_transform(), bbox={"facecolor": PANEL_TOP, "edgecolor": RED, "linewidth": 0.6})

    for time, name in DRUM_HITS:
        axes.text(time + 0.004, 1.5, name, color=TEXT, fontsize=9)

    axes.set_ylim(-60, 8)
    axes.set_yticks(range(-60, 1, 10))
    axes.set_ylabel("Input peak (dBFS)")


def detector_drums(folder):
    data = read(folder, "detector-drums")
    t = [ms / 1000 for ms in data["time_ms"]]
    figure, (levels, reduction) = plt.subplots(2, 1, figsize=(11, 7.2), sharex=True, height_ratios=(1, 1.6))

    levels.fill_between(t, data["input_dbfs"], -60, color=TEXT_DIM, alpha=0.5, step="pre", linewidth=0)
    level_panel(levels, -24)
    levels.set_title("The demo drum loop: Peak against RMS (threshold -24 dB, 4:1, attack 5 ms, release 100 ms)")

    peak, rms = data["peak_gr_db"], data["rms_gr_db"]
    reduction.plot(t, peak, color=ACCENT, label=f"Peak (deepest {min(peak):.1f} dB)")
    reduction.plot(t, rms, color=BLUE, label=f"RMS (deepest {min(rms):.1f} dB)")
    reduction.set_ylim(-15.5, 0.5)
    reduction.set_ylabel("Gain reduction (dB)")
    reduction.set_xlabel("Time (s)")
    reduction.set_xlim(t[0] - 0.001, t[-1])
    reduction.legend(loc="lower center")
    save(figure, folder, "detector-drums")


def mid_side(folder):
    data = read(folder, "mid-side")
    t = [ms / 1000 for ms in data["time_ms"]]
    figure, (levels, reduction) = plt.subplots(2, 1, figsize=(11, 7.2), sharex=True, height_ratios=(1, 1.6))

    levels.fill_between(t, data["mid_dbfs"], -60, color=TEXT_DIM, alpha=0.5, step="pre", linewidth=0,
                        label="mid: the drums in the centre")
    levels.step(t, data["side_dbfs"], color=GREEN, linewidth=1.4, label="side: the quiet, wide ambience")
    level_panel(levels, -24)
    levels.set_title("A loud centre over a quiet wide ambience (threshold -24 dB, 4:1, attack 5 ms, release 100 ms)")
    levels.legend(loc="lower left", fontsize=9)

    reduction.plot(t, data["stereo_gr_db"], color=POINTER, linewidth=1.4, linestyle="--",
                   label="Stereo, link 100 %: left and right, the ambience with them")
    reduction.plot(t, data["mid_gr_db"], color=ACCENT, label="Mid-Side, link 0 %: mid")
    reduction.plot(t, data["side_gr_db"], color=GREEN, label="Mid-Side, link 0 %: side")
    reduction.set_ylim(-16.5, 0.8)
    reduction.set_ylabel("Gain reduction (dB)")
    reduction.set_xlabel("Time (s)")
    reduction.set_xlim(t[0] - 0.005, t[-1])
    reduction.legend(loc="lower center", fontsize=10)
    save(figure, folder, "mid-side")


def stereo_link(folder):
    data = read(folder, "stereo-link")
    link = data["link_percent"]
    left, right = data["left_gr_db"], data["right_gr_db"]
    figure, axes = plt.subplots(figsize=(11, 5.2))

    axes.plot(link, left, color=ACCENT, marker="o", markersize=4, label="left: the tone at -10 dBFS")
    axes.plot(link, right, color=BLUE, marker="o", markersize=4, label="right: the tone at -40 dBFS")

    for percent, text, offset, align in ((0, "{:.1f} dB: the right channel alone is under the threshold", (6, 9), "left"),
                                         (50, "{:.1f} dB", (8, 8), "left"),
                                         (100, "both {:.1f} dB", (-4, -20), "right")):
        i = link.index(percent)
        axes.plot([percent], [right[i]], marker="o", color=BLUE, markersize=8)
        axes.annotate(text.format(right[i]), (percent, right[i]), xytext=offset, textcoords="offset points", ha=align,
                      color=TEXT if percent == 100 else BLUE, fontsize=10)

    axes.set_title("Steady gain reduction of each channel against the stereo link (threshold -30 dB, 4:1)")
    axes.set_xlabel("Stereo link (%)")
    axes.set_ylabel("Gain reduction (dB)")
    axes.set_xlim(-2, 102)
    axes.set_xticks(range(0, 101, 10))
    axes.set_ylim(-17, 2)
    axes.legend(loc="center right")
    save(figure, folder, "stereo-link")


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "docs/plots")
    static_curve(folder)
    step_response(folder)
    sidechain_filter(folder)
    spectrum(folder, "colour-spectrum", "colour-harmonics", "1 kHz at -6 dBFS, ratio 1:1", False)
    spectrum(folder, "alias-spectrum", "alias-products", "7 kHz at -3 dBFS (Hn\u2192: harmonic n, above 24 kHz, folded back)", True)
    mix_response(folder)
    lookahead_step(folder)
    detector_drums(folder)
    mid_side(folder)
    stereo_link(folder)


if __name__ == "__main__":
    main()
