/*
 * Runs a modal-looking dialog inside its parent window, one question at a time. ask and confirm
 * both go through open, which stores the handler, resets the texts and takes the focus; submit
 * then passes the field's text to the handler and either closes or shows the answer as a problem.
 * Visibility is the open state, and the field's own visibility tells the two kinds of question
 * apart for layout, focus and Tab order. While open, it listens to focus changes on the desktop,
 * so closing and destruction both have to unregister it.
 */
#include "ui/Prompt.h"

#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

#include <algorithm>
#include <vector>

namespace qrwui
{

namespace
{
constexpr int panelWidth = 380;
constexpr int panelHeight = 150;
} // namespace

Prompt::Prompt()
{
    setVisible (false);
    setWantsKeyboardFocus (true);
    // As a keyboard focus container, it keeps JUCE's own focus traversal among its children.
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    title.setColour (juce::Label::textColourId, Palette::accent);
    message.setColour (juce::Label::textColourId, Palette::text);
    message.setJustificationType (juce::Justification::topLeft);

    field.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff15181a));
    field.setColour (juce::TextEditor::textColourId, Palette::text);
    field.setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha (0.35f));
    field.setColour (juce::TextEditor::outlineColourId, juce::Colours::black.withAlpha (0.6f));
    field.setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent.withAlpha (0.8f));
    field.setColour (juce::CaretComponent::caretColourId, Palette::accent);
    field.setSelectAllWhenFocused (true);
    field.onReturnKey = [this] { submit(); };
    field.onEscapeKey = [this] { close(); };
    field.onTextChange = [this]
    {
        // A new name clears the complaint about the old one.
        if (showsProblem)
        {
            showsProblem = false;
            message.setText ({}, juce::dontSendNotification);
        }
    };

    confirmButton.onClick = [this] { submit(); };
    cancelButton.onClick = [this] { close(); };

    for (auto* child : std::initializer_list<juce::Component*> { &title, &message, &field, &confirmButton, &cancelButton })
        addAndMakeVisible (child);
}

void Prompt::ask (const juce::String& titleText, const juce::String& initialText,
                  const juce::String& confirmText, ConfirmHandler handler)
{
    open (titleText, {}, true, confirmText, std::move (handler));
    // Set after open has put up the new question, and without notification, so onTextChange does
    // not run. The text is selected so that typing replaces it.
    field.setText (initialText, juce::dontSendNotification);
    field.selectAll();
}

void Prompt::confirm (const juce::String& titleText, const juce::String& question,
                      const juce::String& confirmText, ConfirmHandler handler)
{
    // The hidden field keeps its earlier text, and submit still passes it on, so a handler given
    // here should not rely on its argument.
    open (titleText, question, false, confirmText, std::move (handler));
}

// Can run while the dialog is already open, from inside a handler. Adding the focus listener again
// is harmless, since JUCE's listener list holds a listener once.
void Prompt::open (const juce::String& titleText, const juce::String& messageText, bool withField,
                   const juce::String& confirmText, ConfirmHandler handler)
{
    onConfirm = std::move (handler);
    // Lets submit notice that a handler has put up another question.
    ++questionsAsked;
    showsProblem = false;
    title.setText (titleText, juce::dontSendNotification);
    message.setText (messageText, juce::dontSendNotification);
    setTitle (titleText);
    message.setColour (juce::Label::textColourId, Palette::text);
    confirmButton.setButtonText (confirmText);
    // Has to come before resized and takeFocus, which both read the field's visibility.
    field.setVisible (withField);

    setVisible (true);
    toFront (false);
    // Called directly because showing or hiding the field changes the layout even when the
    // dialog's bounds stay the same.
    resized();

    // Keys go to the dialog at once (a window that is not on screen has no focus to give).
    juce::Desktop::getInstance().addFocusChangeListener (this);

    if (isShowing())
        takeFocus();
}

void Prompt::takeFocus()
{
    if (field.isVisible())
        field.grabKeyboardFocus();
    else
        grabKeyboardFocus();
}

void Prompt::globalFocusChanged (juce::Component* focusedComponent)
{
    auto* window = getParentComponent();

    // A null component means that nothing in this application has the focus now, and there is
    // nothing to take back.
    if (! isOpen() || ! isShowing() || focusedComponent == nullptr || window == nullptr)
        return;

    // Reacts only to focus inside the parent window but outside the dialog, so other windows keep
    // theirs. The change that takeFocus causes ends up inside the dialog and stops here.
    if ((focusedComponent == window || window->isParentOf (focusedComponent))
        && focusedComponent != this && ! isParentOf (focusedComponent))
        takeFocus();
}

void Prompt::close()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    // Dropping the handler also releases whatever it captured, and submit does nothing without
    // one.
    onConfirm = nullptr;
    setVisible (false);
}

Prompt::~Prompt()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

void Prompt::submit()
{
    if (! isOpen() || onConfirm == nullptr)
        return;

    // The handler may open the dialog again (to ask before replacing a file, say): then the new
    // question stays, and only an empty answer to this one closes it.
    const auto question = questionsAsked;
    // A copy, because the handler may call ask, confirm or close, which replace or clear onConfirm
    // while it is still running.
    const auto handler = onConfirm;
    const auto problem = handler (field.getText());

    // If question 1's handler calls confirm, the count becomes 2 and the result is dropped; going
    // on would close the new question or overwrite its message.
    if (question != questionsAsked)
        return;

    if (problem.isEmpty())
    {
        close();
        return;
    }

    // Remembered so that the next edit of the field removes the message.
    showsProblem = true;
    message.setColour (juce::Label::textColourId, Palette::red.brighter (0.3f));
    message.setText (problem, juce::dontSendNotification);
}

juce::Rectangle<int> Prompt::getPanelBounds() const
{
    const auto scale = getDesignScale (*this);
    // At scale 1.5 the panel is 570 by 225 pixels, centred in the dialog.
    return getLocalBounds().withSizeKeepingCentre (juce::roundToInt ((float) panelWidth * scale),
                                                   juce::roundToInt ((float) panelHeight * scale));
}

void Prompt::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.55f));

    const auto scale = getDesignScale (*this);
    const auto panel = getPanelBounds().toFloat();

    g.setGradientFill (juce::ColourGradient (Palette::panelTop, panel.getX(), panel.getY(),
                                             Palette::panelBottom, panel.getX(), panel.getBottom(), false));
    g.fillRoundedRectangle (panel, 8.0f * scale);
    g.setColour (Palette::accent.withAlpha (0.5f));
    // Pulled in by half the stroke's width, so the border stays inside the panel.
    g.drawRoundedRectangle (panel.reduced (0.5f * scale), 8.0f * scale, scale);
}

void Prompt::resized()
{
    const auto scale = getDesignScale (*this);
    const auto pixels = [scale] (int designUnits) { return juce::roundToInt ((float) designUnits * scale); };

    title.setFont (monospacedFont (13.0f, juce::Font::bold));
    message.setFont (monospacedFont (11.0f, juce::Font::plain));
    field.setFont (monospacedFont (13.0f * scale, juce::Font::plain));
    // setFont affects only text entered later; this restyles what the field already holds.
    field.applyFontToAllText (field.getFont());
    // Centres the line in the field's 26 units: at scale 1, a font 14 high gets a top indent of
    // (26 - 14) / 2 = 6. A font taller than the field gets 0.
    field.setIndents (pixels (6), juce::jmax (0, (pixels (26) - juce::roundToInt (field.getFont().getHeight())) / 2));

    // At scale 1 the inside is 348 by 126. Title, buttons and their gaps take 58 of the height,
    // leaving 68 for the message, or 38 when the field and its gap take 30.
    auto area = getPanelBounds().reduced (pixels (16), pixels (12));
    title.setBounds (area.removeFromTop (pixels (20)));
    area.removeFromTop (pixels (6));

    auto buttons = area.removeFromBottom (pixels (26));
    cancelButton.setBounds (buttons.removeFromRight (pixels (90)));
    buttons.removeFromRight (pixels (8));
    confirmButton.setBounds (buttons.removeFromRight (pixels (90)));
    area.removeFromBottom (pixels (6));

    if (field.isVisible())
    {
        field.setBounds (area.removeFromTop (pixels (26)));
        area.removeFromTop (pixels (4));
    }

    message.setBounds (area);
}

std::unique_ptr<juce::AccessibilityHandler> Prompt::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::dialogWindow);
}

void Prompt::moveFocus (int direction)
{
    std::vector<juce::Component*> stops;

    if (field.isVisible())
        stops.push_back (&field);

    stops.push_back (&confirmButton);
    stops.push_back (&cancelButton);

    const auto n = (int) stops.size();
    const auto found = std::find (stops.begin(), stops.end(), getCurrentlyFocusedComponent());
    // Adding n keeps the left side of % from going negative. With three stops, back from the first
    // gives (0 - 1 + 3) % 3 = 2, the last. When no stop has the focus, as when the dialog itself
    // holds it, forward starts at the first and back at the last.
    auto* next = found == stops.end() ? (direction > 0 ? stops.front() : stops.back())
                                      : stops[(size_t) (((int) std::distance (stops.begin(), found) + direction + n) % n)];
    next->grabKeyboardFocus();
}

// JUCE offers a key to the focused component first and then to its parents, so this gets what the
// field and the buttons did not use.
bool Prompt::keyPressed (const juce::KeyPress& key)
{
    // Tab and Shift-Tab go round the field and the buttons; Enter on a button presses it.
    if (key.isKeyCode (juce::KeyPress::tabKey))
    {
        moveFocus (key.getModifiers().isShiftDown() ? -1 : 1);
        return true;
    }

    // Comparing with == also requires that no modifier is down, so Shift-Enter is swallowed by the
    // last return without submitting. Tab is matched by key code alone to let Shift through.
    if (key == juce::KeyPress::returnKey)
    {
        submit();
        return true;
    }

    if (key == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }

    // Nothing behind the dialog takes keys while it is open.
    return true;
}

} // namespace qrwui
