#pragma once

#include "editor/ControlRows.h"
#include "editor/Panel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cp
{

/** The panel on the right: the knobs of the control table's two knob rows, the upper row larger
    than the lower. */
class ControlPanel final : public Panel
{
public:
    explicit ControlPanel (juce::AudioProcessorValueTreeState& parameters);

    /** The panel's frame. */
    void paintArtwork (juce::Graphics& g) override;

    ControlRows controls;

private:
    void layOut (juce::Rectangle<int> area) override;
};

} // namespace cp
