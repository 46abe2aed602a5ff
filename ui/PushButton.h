#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** A small push button of the kit (drawn by qrwui::Look like the switches' buttons): a click,
    Space or Enter, or assistive technology's press, calls onClick. One that stands for one of
    several alternatives (A or B) is a radio button to assistive technology, checked while its
    owner lights it (setToggleState); its toggle also calls onClick, so choosing goes through the
    owner. */
class PushButton : public juce::TextButton
{
public:
    explicit PushButton (const juce::String& buttonText = {}, bool standsForAnAlternative = false);

    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    const bool isAlternative;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PushButton)
};

} // namespace qrwui
