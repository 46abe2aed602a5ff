#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The plug-in's look-and-feel: knurled knobs with an eleven-tick scale, hardware-style push
    buttons that glow amber when on, monospaced labels and value boxes, dark popup menus and
    tooltips. Install it on the editor; every child is drawn through it, at the child's design
    scale (qrwui::getDesignScale): label fonts are given in design units. */
class Look : public juce::LookAndFeel_V4
{
public:
    Look();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    /** The parts of a knob in `area` that do not move with its value: the eleven-tick scale, the
        drop shadow, the body with its knurled rim and the cap. In design units: the caller
        scales the graphics context. */
    void drawKnobBody (juce::Graphics& g, juce::Rectangle<float> area, float rotaryStartAngle, float rotaryEndAngle);

    /** The pointer of a knob in `area` at `angle`, over its body; in design units. */
    void drawKnobPointer (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour);

    /** What a lit button shows: amber, or the button's own TextButton::textColourOnId where one is
        set (a warning colour, say). */
    static juce::Colour litColour (const juce::Component& button);

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    /** The label's own font at its design scale; value boxes edit their text in it. */
    juce::Font getLabelFont (juce::Label& label) override;

    juce::Font getPopupMenuFont() override;
};

} // namespace qrwui
