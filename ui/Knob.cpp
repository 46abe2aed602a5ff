/*
 * Assembles the slider, its caption and the parameter binding in the constructor, and sizes them
 * for the current design scale in resized(). The binding exists only when the parameter id is
 * found; without it the knob still shows, and followParameter() returns false.
 */
#include "ui/Knob.h"

#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace qrwui
{

Knob::Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
            const juce::String& captionText, juce::Colour pointerColour)
{
    // A 270 degree sweep from half past seven to half past four that stops at both ends.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // Angles run clockwise from twelve o'clock: 225 to 495 degrees. The end goes past 360 so that
    // it stays greater than the start.
    slider.setRotaryParameters (juce::MathConstants<float>::pi * 1.25f, juce::MathConstants<float>::pi * 2.75f, true);
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, textBoxWidth, textBoxHeight);
    slider.setColour (juce::Slider::rotarySliderFillColourId, pointerColour);
    slider.setTitle (captionText);
    addAndMakeVisible (slider);

    label.setText (captionText.toUpperCase(), juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (monospacedFont (10.5f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, Palette::textDim);
    label.setInterceptsMouseClicks (false, false);
    label.setAccessible (false); // the slider carries the title
    addAndMakeVisible (label);

    if (auto* parameter = state.getParameter (parameterId))
    {
        binding = std::make_unique<SliderBinding> (*parameter, slider);
        // The parameter reports its default normalised to 0..1, while the slider works in the
        // parameter's own units, hence the conversion.
        slider.setDoubleClickReturnValue (true, parameter->convertFrom0to1 (parameter->getDefaultValue()));
    }
}

bool Knob::followParameter()
{
    return binding != nullptr && binding->follow();
}

void Knob::resized()
{
    const auto scale = getDesignScale (*this);
    const auto pixels = [scale] (int designUnits) { return juce::roundToInt ((float) designUnits * scale); };

    if (slider.getTextBoxWidth() != pixels (textBoxWidth) || slider.getTextBoxHeight() != pixels (textBoxHeight))
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, pixels (textBoxWidth), pixels (textBoxHeight));

    auto area = getLocalBounds();
    // The caption takes 16 units, 24 pixels at scale 1.5. In a knob shorter than that it takes the
    // whole height and the slider gets an empty area.
    label.setBounds (area.removeFromTop (juce::jmin (pixels (16), area.getHeight())));
    slider.setBounds (area);
}

} // namespace qrwui
