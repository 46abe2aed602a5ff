#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The plug-in's look-and-feel: knurled knobs with an eleven-tick scale, hardware-style push
    buttons that glow amber when on, monospaced labels and value boxes, dark popup menus and
    tooltips. Install it on the editor; every child is drawn through it. */
class Look : public juce::LookAndFeel_V4
{
public:
    Look();

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    juce::Font getPopupMenuFont() override;
};

} // namespace qrwui
