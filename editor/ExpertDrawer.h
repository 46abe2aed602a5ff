#pragma once

#include "editor/ControlRows.h"
#include "editor/Panel.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cp
{

/** The drawer of expert controls, which the EXPERT switch opens below the panels: on the left how
    the two channels are detected together (Channels and Stereo link), on the right what the
    detector measures and how early (Detector and Lookahead), an engraved line between them. */
class ExpertDrawer final : public Panel
{
public:
    explicit ExpertDrawer (juce::AudioProcessorValueTreeState& parameters);

    /** Shows or hides the drawer. */
    void setOpen (bool shouldBeOpen) { setVisible (shouldBeOpen); }
    bool isOpen() const noexcept { return isVisible(); }

    /** The frame and the line between the halves. */
    void paintArtwork (juce::Graphics& g) override;

    ControlRows controls;

private:
    void layOut (juce::Rectangle<int> area) override;

    /** The halves' areas, from the drawer's top-left corner. */
    juce::Rectangle<int> getHalf (bool right) const noexcept;
};

} // namespace cp
