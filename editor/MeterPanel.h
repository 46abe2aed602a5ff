#pragma once

#include "editor/ControlRows.h"
#include "editor/Panel.h"
#include "ui/LevelBar.h"
#include "ui/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace cp
{

/** The levels the audio thread publishes once per block for the meters. */
struct MeterFeed
{
    const std::atomic<float>& gainReductionDb;

    /** Each level is taken with one exchange that leaves -120 behind, so that no level published
        between its read and its reset is lost. */
    std::atomic<float>& inputLevelDb;
    std::atomic<float>& outputLevelDb;
};

/** The panel on the left: the gain-reduction needle and the input and output bars over the
    colour switch and the make-up row's switches, with a hint at the bottom.

    Each tick advances the meters' ballistics from the feed and repaints a meter only when what
    it shows has moved by a pixel; a few times a second it brings what the meters tell assistive
    technology up to date. */
class MeterPanel final : public Panel
{
public:
    MeterPanel (MeterFeed feed, juce::AudioProcessorValueTreeState& parameters);

    /** One tick, `elapsedMs` after the last. True when the meters have come to rest with nothing
        published: the window may then tick more slowly. */
    bool tick (int elapsedMs);

    /** How often the meters' readings for assistive technology are brought up to date. */
    static constexpr int readingIntervalMs = 250;

    /** The panel's frame and the hint. */
    void paintArtwork (juce::Graphics& g) override;

    /** Where the hint is painted, in the panel's design units. */
    juce::Rectangle<int> getHintArea() const noexcept;

    static const juce::String hintText;

    qrwui::VuMeter grMeter;
    qrwui::LevelBar inMeter;
    qrwui::LevelBar outMeter;
    ControlRows controls;

private:
    void layOut (juce::Rectangle<int> area) override;

    MeterFeed feed;

    /** Time since the meters' readings were last brought up to date. */
    int msSinceReadings = readingIntervalMs;
};

} // namespace cp
