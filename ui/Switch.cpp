/*
 * Links a group of buttons to one parameter in both directions. Clicks, keys and accessibility
 * actions end in select(), which writes the parameter and leaves the buttons as they are;
 * followParameter() later sees the move and has updateButtons() light them from the stored value.
 * The number of buttons, set in the constructor, picks the mode: fewer than two make a toggle, two
 * or more make a choice by index. If the parameter id is unknown, the buttons are laid out but
 * clicking them writes nothing.
 */
#include "ui/Switch.h"

#include "ui/AccessibleValue.h"
#include "ui/DesignScale.h"
#include "ui/FocusRing.h"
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
        // A click must not flip the button's own state, because the lit state comes from the
        // parameter in updateButtons().
        button->setClickingTogglesState (false);
        button->setWantsKeyboardFocus (false); // the switch is one stop
        button->setAccessible (false);         // and one element for assistive technology
        button->onClick = [this, i] { buttonClicked (i); };
        addAndMakeVisible (button);
    }

    label.setAccessible (false);
    setWantsKeyboardFocus (true);

    // An unknown id gives a null parameter. The follower then stays empty and followParameter()
    // returns false from its first test.
    if (auto* parameter = state.getParameter (paramId))
        follower.emplace (*parameter);

    followParameter();
}

// The layout needs 44 design units of height: 16 for the caption, 2 for the gap and 26 for the
// buttons. For example, at scale 1 a width of 100 with three buttons gives slots of 33, and
// buttons 29 wide at x = 2, 35 and 68.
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

bool Switch::followParameter()
{
    if (! follower.has_value() || ! follower->moved())
        return false;

    updateButtons();
    return true;
}

void Switch::updateButtons()
{
    // The raw value is in the parameter's own units, so for a choice it is the option's index and
    // not a 0 to 1 fraction.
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

        // Without a notification, relighting cannot be taken for a click and write the parameter
        // again.
        buttons.getUnchecked (i)->setToggleState (lit, juce::dontSendNotification);
    }
}

void Switch::buttonClicked (int index)
{
    select (index);
}

int Switch::getSelectedIndex() const
{
    const auto* value = state.getRawParameterValue (paramId);

    if (value == nullptr)
        return 0;

    // Uses the same 0.5 threshold and rounding as updateButtons(), so the index reported here
    // agrees with the lit button.
    return buttons.size() < 2 ? (value->load() > 0.5f ? 1 : 0) : (int) std::lround (value->load());
}

bool Switch::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Returning false lets a key combination travel on to the parent components.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    if (code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey)
    {
        // Steps forward and wraps: with three options, index 2 goes to (2 + 1) % 3 = 0. A toggle
        // ignores the index it is given.
        select (buttons.size() < 2 ? 0 : (getSelectedIndex() + 1) % buttons.size());
        return true;
    }

    if (buttons.size() >= 2 && (code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey))
    {
        // Arrows stop at the ends instead of wrapping, because select() clamps: -1 becomes 0. The
        // key still counts as handled there.
        select (getSelectedIndex() + (code == juce::KeyPress::rightKey ? 1 : -1));
        return true;
    }

    return false;
}

void Switch::paintOverChildren (juce::Graphics& g)
{
    // The empty test also protects getFirst() below, which returns null when there are no buttons.
    if (! isFocusRingShown (*this) || buttons.isEmpty())
        return;

    // Around the row of buttons, just outside them.
    const auto scale = getDesignScale (*this);
    auto row = buttons.getFirst()->getBounds();

    for (auto* button : buttons)
        row = row.getUnion (button->getBounds());

    drawFocusRing (g, row.toFloat().expanded (1.5f * scale), 5.0f * scale, scale);
}

// The functions built here capture this, which holds because JUCE keeps the handler inside the
// component it describes. Space, return and the press action share one stepping rule.
std::unique_ptr<juce::AccessibilityHandler> Switch::createAccessibilityHandler()
{
    const auto isToggle = buttons.size() < 2;

    AccessibleValue::Functions value;
    value.get = [this] { return (double) getSelectedIndex(); };
    value.text = [this]
    {
        const auto* parameter = state.getParameter (paramId);
        return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
    };
    // A toggle has the range 0 to 1 and three options have 0 to 2, in steps of 1. The jmax keeps
    // the range from being empty with one button.
    value.range = [this] { return AccessibleValue::AccessibleValueRange ({ 0.0, (double) juce::jmax (1, buttons.size() - 1) }, 1.0); };

    if (! isToggle)
        value.set = [this] (double index) { select ((int) std::lround (index)); };

    const auto next = [this, isToggle] { select (isToggle ? 0 : (getSelectedIndex() + 1) % buttons.size()); };
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, next);

    if (isToggle)
        actions.addAction (juce::AccessibilityActionType::toggle, next);

    struct Handler : juce::AccessibilityHandler
    {
        Handler (Switch& owner, bool toggle, juce::AccessibilityActions actionsToUse, AccessibleValue::Functions valueToUse)
            : juce::AccessibilityHandler (owner, toggle ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::slider,
                                          std::move (actionsToUse),
                                          Interfaces { std::make_unique<AccessibleValue> (std::move (valueToUse)) }),
              isToggle (toggle), switchOwner (owner)
        {
        }

        // Reads the parameter at the time of asking, so the checked state is right even before the
        // buttons have been relit.
        juce::AccessibleState getCurrentState() const override
        {
            auto accessibleState = juce::AccessibilityHandler::getCurrentState();
            return isToggle ? (switchOwner.getSelectedIndex() == 1 ? accessibleState.withCheckable().withChecked()
                                                                   : accessibleState.withCheckable())
                            : accessibleState;
        }

        bool isToggle;
        Switch& switchOwner;
    };

    return std::make_unique<Handler> (*this, isToggle, std::move (actions), std::move (value));
}

void Switch::select (int index)
{
    auto* parameter = state.getParameter (paramId);

    if (parameter == nullptr)
        return;

    const auto isToggle = buttons.size() < 2;
    const auto option = juce::jlimit (0, juce::jmax (0, buttons.size() - 1), index);
    // The host takes values from 0 to 1, so an option's index is converted: with a three-way
    // choice parameter, option 1 becomes 0.5. A toggle flips whatever the parameter holds now.
    const auto newValue = isToggle ? (parameter->getValue() > 0.5f ? 0.0f : 1.0f)
                                   : parameter->convertTo0to1 ((float) option);

    // The begin and end calls must enclose the write and stay paired, so that the host records one
    // complete change.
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
