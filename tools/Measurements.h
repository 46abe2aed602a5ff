#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace cp::measure
{

/** One figure's measurements: named columns of numbers, one row per point. The first column is
    the x axis (a level, a time or a frequency), every other column one line of the figure. */
struct Table
{
    juce::String name;          ///< the file name without ".csv"
    juce::StringArray columns;
    std::vector<std::vector<double>> rows;

    /** The values of one column, by name (empty if there is no such column). */
    std::vector<double> column (const juce::String& columnName) const;
};

/** A table as CSV text (a header line, then one line per row), and read back from it. */
juce::String toCsv (const Table& table);
Table fromCsv (const juce::String& name, const juce::String& csv);

/** The measurements, each made on the processor itself at 48 kHz, in-process, as a host runs it.
    Levels are the peak of a sine in dBFS; gains and responses in dB; times in ms. */

/** Steady output level against input level (a 1 kHz sine, -60 to 0 dBFS) at threshold -30 dB:
    knee 0, 6 and 12 dB at 4:1, and ratios 1.5, 2, 4, 10 and 20 at knee 6 dB. */
Table staticCurve();

/** The gain reduction, once a millisecond, for a 1 kHz tone that steps from -40 to -10 dBFS at
    200 ms and back at 1700 ms (threshold -30 dB, 4:1, knee 0): fast, medium and slow ballistics.
    Each row is one millisecond's block, at the time of its end. */
Table stepResponse();

/** The attack and release times of the three step responses, in step-response column order. */
struct Ballistics
{
    const char* column;
    float attackMs;
    float releaseMs;
};
const std::vector<Ballistics>& stepBallistics();

/** The compressor's threshold and ratio in the step response. */
inline constexpr float stepThresholdDb = -30.0f;
inline constexpr float stepRatio = 4.0f;

/** The side-chain high-pass filter's magnitude response, measured through the detector: a 0 dBFS
    sine at each frequency, and the level the detector heard worked back from the gain reduction
    at threshold -48 dB and 20:1 (so the floor of the measurement is -48 dB). */
Table sidechainFilter();
const std::vector<float>& sidechainSettingsHz();

/** The colour stage alone (ratio 1:1, no make-up): the spectrum of a tone in Clean, Warm and Tape,
    the strongest bin in each of a few hundred bands, and the exact levels of its harmonics (or,
    for the 7 kHz tone, of the harmonics above half the sample rate where they fold back). */
Table colourSpectrum();  ///< a 1 kHz tone at -6 dBFS
Table colourHarmonics(); ///< its harmonics 1 to 10
Table aliasSpectrum();   ///< a 7 kHz tone at -3 dBFS
Table aliasProducts();   ///< its harmonics 4 to 13, folded

/** The dry/wet mix at 50 % in Warm against a pure delay of the reported latency: flat, because the
    dry path is delayed by the colour stage's latency; beside it, the same wet path with the dry
    path left undelayed, which would comb. */
Table mixResponse();

/** The lookahead: the gain each sample was given (the output over the input the latency earlier)
    when a 500 Hz square wave steps from -40 to -10 dBFS, without lookahead and with 5 ms
    (threshold -30 dB, 10:1, knee 0, attack 1 ms). One row a sample, its time in ms counted from
    the moment the step reaches the output, from -10 to +30 ms. */
Table lookaheadStep();
const std::vector<float>& lookaheadSettingsMs();

/** The compressor's threshold and ratio in the lookahead step. */
inline constexpr float lookaheadThresholdDb = -30.0f;
inline constexpr float lookaheadRatio = 10.0f;

/** Peak against RMS detection on the demo drum loop (threshold -24 dB, 4:1, knee 0, attack 5 ms,
    release 100 ms): the input's peak and the gain reduction of each millisecond from 1.9 to 3.1 s. */
Table detectorDrums();

/** Mid-Side with the stereo link at 0 % against Stereo with it at 100 %: the demo drum loop's mid
    in the centre, under a quiet wide ambience (noise of its own in each channel, peaking below
    -30 dBFS), at the same settings as the drums above. Each meter frame (5 ms) from 1.9 to 3.1 s: the
    input's mid and side peaks, the mid's and the side's gain reduction in Mid-Side, and the one
    gain reduction of both channels in Stereo. */
Table midSide();

/** The steady gain reduction of each channel against the stereo link (0 to 100 % in steps of 5)
    for a 1 kHz tone at -10 dBFS on the left and -40 dBFS on the right (threshold -30 dB, 4:1,
    knee 0). */
Table stereoLink();

/** The levels of the stereo link's tone on each channel. */
inline constexpr float linkLeftDbfs = -10.0f;
inline constexpr float linkRightDbfs = -40.0f;

/** Every figure's table, in the order above. */
std::vector<Table> all();

} // namespace cp::measure
