#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** A small dialog drawn in the kit's look over the window that owns it: a title, a message, an
    optional text field and two buttons. It knows nothing of what it asks for.

    Enter (or the confirm button) calls onConfirm with the field's text; the dialog closes when
    onConfirm returns an empty string and otherwise shows what it returned, in red, and stays
    open. Escape (or Cancel) closes it. Tab and Shift-Tab move between the field and the buttons,
    and Enter presses the button that has the focus. The owner makes it cover the window (setBounds) and calls
    ask or confirm to open it; everything behind it is dimmed and out of reach while it is open. */
class Prompt : public juce::Component,
               private juce::FocusChangeListener
{
public:
    Prompt();
    ~Prompt() override;

    using ConfirmHandler = std::function<juce::String (const juce::String& text)>;

    /** Asks for a line of text, starting from `initialText`. */
    void ask (const juce::String& titleText, const juce::String& initialText,
              const juce::String& confirmText, ConfirmHandler handler);

    /** Asks a yes-or-no question. */
    void confirm (const juce::String& titleText, const juce::String& question,
                  const juce::String& confirmText, ConfirmHandler handler);

    void close();
    bool isOpen() const noexcept { return isVisible(); }

    /** What Enter and Escape do: confirm and cancel. */
    void submit();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The dialog's panel in the window, at the window's design scale. */
    juce::Rectangle<int> getPanelBounds() const;

    juce::Label title;
    juce::Label message;
    juce::TextEditor field;
    juce::TextButton confirmButton;
    juce::TextButton cancelButton { "Cancel" };

private:
    /** Gives the focus to the next (1) or previous (-1) of the field and the buttons. */
    void moveFocus (int direction);

    /** Gives the keyboard focus to the field, or to the dialog when it has none. */
    void takeFocus();

    /** While the dialog is open, the focus stays in it: when the window gets the focus back (after
        a menu, say) and gives it to something behind the dialog, the dialog takes it again. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

    void open (const juce::String& titleText, const juce::String& messageText, bool withField,
               const juce::String& confirmText, ConfirmHandler handler);

    ConfirmHandler onConfirm;
    int questionsAsked = 0;
    bool showsProblem = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Prompt)
};

} // namespace qrwui
