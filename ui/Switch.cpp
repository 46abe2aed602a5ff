#include "ui/Switch.h"

#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <cmath>

namespace qrwui
{

Switch::Switch (juce::AudioProcessorValueTreeState& stateToUse, const juce::String& parameterId,
                const juce::StringArray& options, const juce::String& captionText)
    : state (stateToUse), paramId (parameterId)
{
    label.setText (captionText.toUpperCase(), juce::dontSendNotification);
    label.setFont (monospacedFont (10.5f, juce::Font::bold));
    label.setColour (juce::Label::textColourId, Palette::textDim);
    label.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (label);

    for (int i = 0; i < options.size(); ++i)
    {
        auto* button = buttons.add (new juce::TextButton (options[i]));
        button->setClickingTogglesState (false);
        button->onClick = [this, i] { buttonClicked (i); };
        addAndMakeVisible (button);
    }

    state.addParameterListener (paramId, this);
    updateButtons();
}

Switch::~Switch()
{
    state.removeParameterListener (paramId, this);
}

void Switch::resized()
{
    const auto scale = getDesignScale (*this);
    const auto pixels = [scale] (int designUnits) { return juce::roundToInt ((float) designUnits * scale); };

    auto area = getLocalBounds();
    label.setBounds (area.removeFromTop (juce::jmin (pixels (16), area.getHeight())));
    area.removeFromTop (juce::jmin (pixels (2), area.getHeight()));

    // Equal slots; what the integer division leaves over stays empty at the right.
    const auto slotWidth = area.getWidth() / juce::jmax (1, buttons.size());

    for (auto* button : buttons)
    {
        const auto slot = area.removeFromLeft (juce::jmin (slotWidth, area.getWidth()));
        button->setBounds (slot.getX() + pixels (2), area.getY(), juce::jmax (slot.getWidth() - pixels (4), 0), pixels (26));
    }
}

void Switch::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

void Switch::handleAsyncUpdate()
{
    updateButtons();
}

void Switch::updateButtons()
{
    const auto* value = state.getRawParameterValue (paramId);

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto lit = false;

        if (value != nullptr)
        {
            const auto v = value->load();
            lit = buttons.size() < 2 ? v > 0.5f
                                     : (long) i == std::lround (v); // halves round away from zero
        }

        buttons.getUnchecked (i)->setToggleState (lit, juce::dontSendNotification);
    }
}

void Switch::buttonClicked (int index)
{
    auto* parameter = state.getParameter (paramId);

    if (parameter == nullptr)
        return;

    const auto isToggle = buttons.size() < 2;
    const auto newValue = isToggle ? (parameter->getValue() > 0.5f ? 0.0f : 1.0f)
                                   : parameter->convertTo0to1 ((float) index);

    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (newValue);
    parameter->endChangeGesture();
}

void Switch::setLitColour (juce::Colour colour)
{
    for (auto* button : buttons)
        button->setColour (juce::TextButton::textColourOnId, colour);
}

} // namespace qrwui
