/*
 * Draws a knob as a fixed body with a moving pointer, and lets keys and assistive technology
 * change its value. paint() puts the static layer down first, then the pointer at an angle derived
 * from the value, then the focus ring. Without a Look, or in a style that is not rotary, it falls
 * back to the stock slider. Both ways of changing the value wrap it in a drag notification, so
 * listeners see a complete gesture.
 */
#include "ui/KnobSlider.h"

#include "ui/AccessibleValue.h"
#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/FocusRing.h"
#include "ui/Look.h"
#include "ui/StaticLayer.h"

namespace qrwui
{

void KnobSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    // Whether a backdrop exists depends on the ancestors, so opacity is decided again each time
    // they change.
    setOpaque (Backdrop::isAvailable (*this));
}

juce::Rectangle<float> KnobSlider::getKnobArea() const
{
    // The layout is in pixels, and dividing by the scale gives design units: 60 pixels at 1.5 are
    // 40 units. The cast is there because getSliderLayout() takes a non-const slider.
    return getLookAndFeel().getSliderLayout (const_cast<KnobSlider&> (*this)).sliderBounds.toFloat() / getDesignScale (*this);
}

juce::uint64 KnobSlider::getStaticArtworkKey() const
{
    const auto area = getKnobArea();
    const auto rotary = getRotaryParameters();

    // The key has to cover what paintStaticArtwork() draws from. Anything new that alters the
    // body's look belongs here too, or a stale picture could be kept.
    return Key().add (area.getX()).add (area.getY()).add (area.getWidth()).add (area.getHeight())
                .add (rotary.startAngleRadians).add (rotary.endAngleRadians)
                .add (isRotary() ? 1 : 0).add ((juce::uint64) (juce::pointer_sized_uint) &getLookAndFeel())
                .get();
}

void KnobSlider::paintStaticArtwork (juce::Graphics& g)
{
    auto* look = dynamic_cast<Look*> (&getLookAndFeel());

    if (look == nullptr || ! isRotary())
        return;

    const auto rotary = getRotaryParameters();
    g.addTransform (juce::AffineTransform::scale (getDesignScale (*this)));
    look->drawKnobBody (g, getKnobArea(), rotary.startAngleRadians, rotary.endAngleRadians);
}

void KnobSlider::paint (juce::Graphics& g)
{
    auto* look = dynamic_cast<Look*> (&getLookAndFeel());

    if (look == nullptr || ! isRotary())
    {
        // An opaque component must fill its bounds, which the stock paint does not promise, so the
        // backdrop goes underneath.
        if (isOpaque())
            Backdrop::paint (g, *this);

        juce::Slider::paint (g);
        return;
    }

    StaticLayer::drawBehind (g, *this);

    const auto rotary = getRotaryParameters();
    const auto position = (float) valueToProportionOfLength (getValue());
    // With the angles Knob sets, a position of 0.5 gives 225 + 0.5 * 270 = 360 degrees, which
    // points straight up.
    const auto angle = rotary.startAngleRadians + position * (rotary.endAngleRadians - rotary.startAngleRadians);

    g.addTransform (juce::AffineTransform::scale (getDesignScale (*this)));
    look->drawKnobPointer (g, getKnobArea(), angle, findColour (juce::Slider::rotarySliderFillColourId));

    // Around the knob and its value box, inside the slider's bounds.
    if (isFocusRingShown (*this))
        drawFocusRing (g, getLocalBounds().toFloat() / getDesignScale (*this), 6.0f, 1.0f);
}

double KnobSlider::stepOrInterval (double step) const noexcept
{
    if (step > 0.0)
        return step;

    // A continuous slider from 0 to 50 has no interval, so it steps by 0.5.
    return getInterval() > 0.0 ? getInterval() : (getMaximum() - getMinimum()) / 100.0;
}

bool KnobSlider::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto modifiers = key.getModifiers();
    const auto fine = stepOrInterval (modifiers.isShiftDown() ? keySteps.finer : keySteps.fine);

    // Keys with Ctrl, Alt or Command belong to the host (and Shift only refines the arrows).
    if (modifiers.isCtrlDown() || modifiers.isAltDown() || modifiers.isCommandDown())
        return false;

    double target;

    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        target = getValue() + fine;
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        target = getValue() - fine;
    else if (code == juce::KeyPress::pageUpKey)
        target = getValue() + stepOrInterval (keySteps.coarse);
    else if (code == juce::KeyPress::pageDownKey)
        target = getValue() - stepOrInterval (keySteps.coarse);
    else if (code == juce::KeyPress::homeKey)
        target = getMinimum();
    else if (code == juce::KeyPress::endKey)
        target = getMaximum();
    else if ((code == juce::KeyPress::deleteKey || code == juce::KeyPress::backspaceKey) && isDoubleClickReturnEnabled())
        target = getDoubleClickReturnValue();
    else
        return false;

    // One press, one gesture: the host sees it begin and end, as for a drag.
    const ScopedDragNotification gesture (*this);
    // At 99.5 with a step of 1 and a maximum of 100, the target 100.5 becomes 100. The synchronous
    // notification delivers the change while `gesture` is still open; an asynchronous one would
    // arrive after its end.
    setValue (juce::jlimit (getMinimum(), getMaximum(), target), juce::sendNotificationSync);
    return true;
}

std::unique_ptr<juce::AccessibilityHandler> KnobSlider::createAccessibilityHandler()
{
    AccessibleValue::Functions value;
    value.get = [this] { return getValue(); };
    value.text = [this] { return getTextFromValue (getValue()); };
    value.set = [this] (double newValue)
    {
        const ScopedDragNotification gesture (*this);
        setValue (newValue, juce::sendNotificationSync);
    };
    // Computed on each call, so later changes to the slider's range or `keySteps` are picked up.
    value.range = [this] { return AccessibleValue::AccessibleValueRange ({ getMinimum(), getMaximum() }, stepOrInterval (keySteps.fine)); };

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::make_unique<AccessibleValue> (std::move (value)) });
}

} // namespace qrwui
