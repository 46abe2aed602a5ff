#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** Whether a control shows the kit's focus ring: it has the keyboard focus and the keyboard is
    in use. Setting it repaints the control when it changes. */
void setFocusRingShown (juce::Component& control, bool shown);
bool isFocusRingShown (const juce::Component& control);

/** The focus ring: a thin amber outline just inside `area`, in the graphics context's units. */
void drawFocusRing (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float lineWidth);

/** Shows the focus ring on whichever of a window's controls has the keyboard focus, while the
    keyboard is in use: from the first key pressed on a control (Tab included) until the next
    mouse click anywhere in the window, which hides it. */
class KeyboardFocusRings : public juce::KeyListener,
                           public juce::MouseListener,
                           public juce::FocusChangeListener
{
public:
    explicit KeyboardFocusRings (juce::Component& window);
    ~KeyboardFocusRings() override;

    /** A control whose keys tell that the keyboard is in use, and which shows the ring. */
    void watch (juce::Component& control);

    bool isKeyboardInUse() const noexcept { return keyboardInUse; }

    /** A key pressed on a watched control: the keyboard is in use (the key goes on). */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    /** A click anywhere in the window: the mouse is in use. */
    void mouseDown (const juce::MouseEvent& event) override;

    /** The focus moved: the ring follows it while the keyboard is in use. */
    void globalFocusChanged (juce::Component* focusedComponent) override;

private:
    /** Moves the ring to `control` (one of the watched ones, or nothing). */
    void showOn (juce::Component* control);

    juce::Component& window;
    juce::Array<juce::Component::SafePointer<juce::Component>> controls;
    juce::Component::SafePointer<juce::Component> ringed;
    bool keyboardInUse = false;

    JUCE_DECLARE_NON_COPYABLE (KeyboardFocusRings)
};

} // namespace qrwui
