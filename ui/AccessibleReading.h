#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** What a meter tells assistive technology: a read-only value with the words a person hears for
    it ("4.5 dB"), under the meter's title ("Gain reduction"). The meter's owner updates it a few
    times a second at most, on the message thread; assistive technology hears of a change only
    when the words change, so a meter at rest tells it nothing. */
class AccessibleReading
{
public:
    AccessibleReading (juce::Component& meter, std::function<juce::String (float)> wording)
        : component (meter), words (std::move (wording))
    {
    }

    void update (float newValue)
    {
        value = newValue;
        const auto newText = words (newValue);

        if (newText == text)
            return;

        text = newText;

        if (auto* handler = component.getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }

    float getValue() const noexcept { return value; }
    const juce::String& getText() const noexcept { return text; }

    /** The meter's handler: a read-only value from `minimum` to `maximum`. */
    std::unique_ptr<juce::AccessibilityHandler> createHandler (double minimum, double maximum)
    {
        struct Reading : juce::AccessibilityValueInterface
        {
            Reading (AccessibleReading& ownerToUse, double low, double high) : owner (ownerToUse), range ({ low, high }, 0.0) {}

            bool isReadOnly() const override { return true; }
            double getCurrentValue() const override { return owner.value; }
            juce::String getCurrentValueAsString() const override { return owner.text; }
            void setValue (double) override {}
            void setValueAsString (const juce::String&) override {}
            AccessibleValueRange getRange() const override { return range; }

            AccessibleReading& owner;
            AccessibleValueRange range;
        };

        return std::make_unique<juce::AccessibilityHandler> (
            component, juce::AccessibilityRole::progressBar, juce::AccessibilityActions(),
            juce::AccessibilityHandler::Interfaces { std::make_unique<Reading> (*this, minimum, maximum) });
    }

private:
    juce::Component& component;
    std::function<juce::String (float)> words;
    float value = 0.0f;
    juce::String text;
};

} // namespace qrwui
