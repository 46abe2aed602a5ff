#pragma once

#include "ui/StaticArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The rotary slider inside a Knob, drawn through qrwui::Look. The knob's body (scale, shadow,
    knurled rim and cap) never moves: it is the slider's static artwork, which a window with a
    StaticLayer paints once per size, and each paint blits it and draws the pointer over it.
    Inside an opaque parent the slider is opaque, so turning it repaints nothing else.

    From the keyboard: the arrow keys step by `keySteps.fine` (with Shift by `keySteps.finer`),
    Page Up and Page Down by `keySteps.coarse`, Home and End go to the ends, Delete and Backspace
    back to the double-click value (the default). Each press is one complete change, as a host
    sees a gesture. Other keys go on to the window. Assistive technology reads the slider's title
    and its value as its text shows it, and steps it by the fine step. */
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

    bool keyPressed (const juce::KeyPress& key) override;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** How far the keys move the value, in the value's own units; 0 takes the slider's interval. */
    struct KeySteps
    {
        double fine = 0.0;
        double finer = 0.0;
        double coarse = 0.0;
    };

    KeySteps keySteps;

    /** A step of the keys, or the slider's interval (or a hundredth of its range) for one of 0. */
    double stepOrInterval (double step) const noexcept;

private:
    /** Where the knob is drawn, in design units. */
    juce::Rectangle<float> getKnobArea() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobSlider)
};

} // namespace qrwui
