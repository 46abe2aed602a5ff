#pragma once

#include "editor/Panel.h"
#include "state/MeterFrameQueue.h"
#include "ui/LevelHistory.h"
#include "ui/PushButton.h"
#include "ui/TransferCurve.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>

namespace cp
{

/** The drawer below the panels: the history of the last seconds (levels, gain reduction and the
    threshold's line, which works the threshold as its knob does), the static curve with the
    detector's dot, and the buttons that choose the history's length.

    While it is open it listens to the processor's meter frames and drains them on each tick;
    closed, nothing is published for it. */
class GraphDrawer final : public Panel
{
public:
    /** `staticCurve` gives the steady output level in dB for an input level in dB, as the audio
        path computes it with the settings of the moment. */
    GraphDrawer (MeterFrameQueue& meterFrames, juce::AudioProcessorValueTreeState& parameters,
                 std::function<float (float)> staticCurve);
    ~GraphDrawer() override;

    /** Shows or hides the drawer, and starts or stops the frames for it. */
    void setOpen (bool shouldBeOpen);
    bool isOpen() const noexcept { return open; }

    /** One tick, `elapsedMs` after the last: the drained frames into the history, the curve's
        dot, the threshold's line, and now and then the history's reading. */
    void tick (int elapsedMs);

    /** Shows the history's span historySpans[index], as its button does. */
    void showSpan (size_t index);

    /** The curve drawn again, after a setting has changed. */
    void refreshCurve() { curve.refresh(); }

    /** The drawer's frame. */
    void paintArtwork (juce::Graphics& g) override;

    /** The history's length: 3, 6 or 12 s, chosen with the buttons under the curve. */
    static constexpr double historySpans[] { 3.0, 6.0, 12.0 };

    /** How often the history's reading for assistive technology is brought up to date. */
    static constexpr int readingIntervalMs = 250;

    qrwui::LevelHistory history;
    qrwui::TransferCurve curve;
    std::array<qrwui::PushButton, 3> spanButtons;

private:
    void layOut (juce::Rectangle<int> area) override;

    MeterFrameQueue& frames;

    /** The threshold, which the history's line works as its knob does. */
    juce::RangedAudioParameter& threshold;
    const std::atomic<float>& thresholdValue;

    bool open = false;
    int msSinceReading = readingIntervalMs;
};

} // namespace cp
