#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** The value that assistive technology reads from a control and may set: a number in a range
    with the step that increment and decrement take, and the text a person hears ("-20.0 dB",
    "Tape", "On"). A read-only value has no setter. */
class AccessibleValue : public juce::AccessibilityValueInterface
{
public:
    struct Functions
    {
        std::function<double()> get;
        std::function<juce::String()> text;
        std::function<void (double)> set; ///< empty for a read-only value
        std::function<AccessibleValueRange()> range;
    };

    explicit AccessibleValue (Functions functionsToUse) : functions (std::move (functionsToUse)) {}

    bool isReadOnly() const override { return functions.set == nullptr; }
    double getCurrentValue() const override { return functions.get(); }
    juce::String getCurrentValueAsString() const override { return functions.text(); }

    void setValue (double newValue) override
    {
        if (functions.set != nullptr)
        {
            const auto range = getRange();
            functions.set (juce::jlimit (range.getMinimumValue(), range.getMaximumValue(), newValue));
        }
    }

    void setValueAsString (const juce::String& newValue) override { setValue (newValue.getDoubleValue()); }

    AccessibleValueRange getRange() const override { return functions.range(); }

private:
    Functions functions;
};

} // namespace qrwui
