/*
 * Gives a text button the same click from the keyboard and from assistive technology as from the
 * mouse, by sending all of them through triggerClick. Whether it stands for an alternative is
 * fixed at construction and changes only its accessible role, state and actions. The lit state is
 * read here but never set.
 */
#include "ui/PushButton.h"

namespace qrwui
{

PushButton::PushButton (const juce::String& buttonText, bool standsForAnAlternative)
    : juce::TextButton (buttonText), isAlternative (standsForAnAlternative)
{
    // A click leaves the toggle state alone, so the button lights up only when its owner says so.
    setClickingTogglesState (false);
}

bool PushButton::keyPressed (const juce::KeyPress& key)
{
    if (isEnabled() && ! key.getModifiers().isAnyModifierKeyDown()
        && (key.isKeyCode (juce::KeyPress::spaceKey) || key.isKeyCode (juce::KeyPress::returnKey)))
    {
        // triggerClick posts the click, so onClick runs after this has returned.
        triggerClick();
        return true;
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> PushButton::createAccessibilityHandler()
{
    struct Handler : juce::AccessibilityHandler
    {
        Handler (PushButton& buttonToUse, juce::AccessibilityActions actionsToUse)
            : juce::AccessibilityHandler (buttonToUse,
                                          buttonToUse.isAlternative ? juce::AccessibilityRole::radioButton : juce::AccessibilityRole::button,
                                          std::move (actionsToUse)),
              button (buttonToUse)
        {
        }

        juce::String getTitle() const override
        {
            const auto title = juce::AccessibilityHandler::getTitle();
            // A title set on the component wins; otherwise the button's text is read out.
            return title.isNotEmpty() ? title : button.getButtonText();
        }

        juce::AccessibleState getCurrentState() const override
        {
            const auto state = juce::AccessibilityHandler::getCurrentState();

            if (! button.isAlternative)
                return state;

            // An unlit alternative is still reported as checkable, so that it reads as not chosen
            // rather than as a plain button.
            return button.getToggleState() ? state.withCheckable().withChecked() : state.withCheckable();
        }

        PushButton& button;
    };

    const auto click = [this] { triggerClick(); };
    auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, click);

    // Both actions run the same click, so a toggle does not flip the state by itself.
    if (isAlternative)
        actions.addAction (juce::AccessibilityActionType::toggle, click);

    return std::make_unique<Handler> (*this, std::move (actions));
}

} // namespace qrwui
