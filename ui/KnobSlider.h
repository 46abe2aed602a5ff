#pragma once

#include "ui/StaticArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The rotary slider inside a Knob, drawn through qrwui::Look. The knob's body (scale, shadow,
    knurled rim and cap) never moves: it is the slider's static artwork, which a window with a
    StaticLayer paints once per size, and each paint blits it and draws the pointer over it.
    Inside an opaque parent the slider is opaque, so turning it repaints nothing else. */
class KnobSlider : public juce::Slider,
                   public StaticArtwork
{
public:
    KnobSlider() = default;

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** The knob's body; nothing when the slider is not drawn through qrwui::Look. */
    void paintStaticArtwork (juce::Graphics& g) override;
    juce::uint64 getStaticArtworkKey() const override;

private:
    /** Where the knob is drawn, in design units. */
    juce::Rectangle<float> getKnobArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace qrwui
