/*
 * Remembers whether a key or the mouse was used last and moves one ring between the watched
 * controls to match. Key presses, mouse presses and focus changes all end in showOn(), which flips
 * a property on the control. The control's own paint has to read that property and call
 * drawFocusRing().
 */
#include "ui/FocusRing.h"

#include "ui/Palette.h"

namespace qrwui
{

namespace
{
const juce::Identifier focusRingProperty { "qrwFocusRing" };
} // namespace

void setFocusRingShown (juce::Component& control, bool shown)
{
    if (isFocusRingShown (control) == shown)
        return;

    control.getProperties().set (focusRingProperty, shown);
    control.repaint();
}

bool isFocusRingShown (const juce::Component& control)
{
    return (bool) control.getProperties().getWithDefault (focusRingProperty, false);
}

void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float lineWidth)
{
    g.setColour (Palette::accent.withAlpha (0.9f));
    // A stroke is centred on its path, so insetting by half its width keeps the outer edge on
    // `area`.
    g.drawRoundedRectangle (area.reduced (lineWidth * 0.5f), cornerRadius, lineWidth);
}

//==============================================================================
KeyboardFocusRings::KeyboardFocusRings (juce::Component& windowToWatch)
    : window (windowToWatch)
{
    window.addMouseListener (this, true);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

KeyboardFocusRings::~KeyboardFocusRings()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    window.removeMouseListener (this);

    // A watched control may be deleted before this object; its SafePointer then reads null and is
    // skipped.
    for (auto& control : controls)
        if (control != nullptr)
            control->removeKeyListener (this);
}

void KeyboardFocusRings::watch (juce::Component& control)
{
    controls.add (&control);
    control.addKeyListener (this);
}

bool KeyboardFocusRings::keyPressed (const juce::KeyPress&, juce::Component*)
{
    // Set before the key goes on, so that when Tab then moves the focus, globalFocusChanged()
    // already shows the ring on the new control.
    keyboardInUse = true;

    for (auto& control : controls)
        if (control != nullptr && control->hasKeyboardFocus (true))
            showOn (control);

    return false; // only watched: the key goes on to the control
}

void KeyboardFocusRings::mouseDown (const juce::MouseEvent&)
{
    keyboardInUse = false;
    showOn (nullptr);
}

void KeyboardFocusRings::globalFocusChanged (juce::Component* focusedComponent)
{
    juce::Component* focusedControl = nullptr;

    // Focus often sits in a child, such as a text editor inside the control, so ancestors of the
    // focused component match too.
    for (auto& control : controls)
        if (control != nullptr && focusedComponent != nullptr
            && (control == focusedComponent || control->isParentOf (focusedComponent)))
            focusedControl = control;

    showOn (keyboardInUse ? focusedControl : nullptr);
}

void KeyboardFocusRings::showOn (juce::Component* control)
{
    if (ringed != nullptr && ringed != control)
        setFocusRingShown (*ringed, false);

    ringed = control;

    if (control != nullptr)
        setFocusRingShown (*control, true);
}

} // namespace qrwui
