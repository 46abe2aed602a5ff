/*
 * Turns mouse presses, keys and accessibility actions into the two callbacks, and paints the name
 * plate. The plate handles the mouse and the keys itself, while the arrow children only give
 * assistive technology something to find and press. Painting and mouse hits both work in design
 * units, whereas the children's bounds are in pixels, so the arrow zone is converted in each place
 * by the same design scale. A callback that is not set makes its input do nothing.
 */
#include "ui/PresetDisplay.h"

#include "ui/AccessibleValue.h"
#include "ui/DesignScale.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

namespace qrwui
{

PresetDisplay::PresetDisplay()
{
    setWantsKeyboardFocus (true);
    setTitle ("Preset");

    for (auto* arrow : { &previous, &next })
        addAndMakeVisible (arrow);
}

// Only stores the reference: the arrows are members of the plate and are built before its
// constructor body runs, so nothing may be called on the owner here.
PresetDisplay::Arrow::Arrow (PresetDisplay& owner, int direction)
    : plate (owner), step (direction)
{
    // The arrows cover both zones; if they took clicks, mouseDown would not get the presses there.
    setInterceptsMouseClicks (false, false);
    setTitle (direction < 0 ? "Previous preset" : "Next preset");
}

std::unique_ptr<juce::AccessibilityHandler> PresetDisplay::Arrow::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::button,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, [this]
        {
            if (plate.onStep)
                plate.onStep (step);
        }));
}

void PresetDisplay::resized()
{
    const auto zone = juce::roundToInt ((float) arrowZoneWidth * getDesignScale (*this));
    auto area = getLocalBounds();
    // Each zone takes at most what is left. With a zone of 28 and a width of 40, the left arrow
    // gets 28 and the right one 12.
    previous.setBounds (area.removeFromLeft (juce::jmin (zone, area.getWidth())));
    next.setBounds (area.removeFromRight (juce::jmin (zone, area.getWidth())));
}

bool PresetDisplay::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();

    // Returning false leaves the key to the parents, so shortcuts with a modifier still work while
    // the plate has the focus.
    if (key.getModifiers().isAnyModifierKeyDown())
        return false;

    // Without a callback the key is not consumed either and falls through to the final return.
    if ((code == juce::KeyPress::leftKey || code == juce::KeyPress::rightKey) && onStep)
    {
        onStep (code == juce::KeyPress::leftKey ? -1 : 1);
        return true;
    }

    if ((code == juce::KeyPress::spaceKey || code == juce::KeyPress::returnKey) && onClick)
    {
        onClick();
        return true;
    }

    return false;
}

std::unique_ptr<juce::AccessibilityHandler> PresetDisplay::createAccessibilityHandler()
{
    AccessibleValue::Functions value;
    // The value is the name, given as text; the number is a constant 0 with a default range
    // because a name has no position on a scale.
    value.get = [] { return 0.0; };
    value.text = [this] { return presetName; };
    value.range = [] { return AccessibleValue::AccessibleValueRange(); };

    const auto open = [this]
    {
        if (onClick)
            onClick();
    };

    return std::make_unique<juce::AccessibilityHandler> (
        *this, juce::AccessibilityRole::comboBox,
        juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, open)
                                    .addAction (juce::AccessibilityActionType::showMenu, open),
        juce::AccessibilityHandler::Interfaces { std::make_unique<AccessibleValue> (std::move (value)) });
}

void PresetDisplay::mouseDown (const juce::MouseEvent& event)
{
    // The zones are measured in design units, so they grow with the plate.
    const auto scale = getDesignScale (*this);
    // A plate 400 pixels wide at scale 2 is 200 units wide: the left zone ends at 28 units (pixel
    // 56) and the right one starts beyond 172 (pixel 344).
    const auto x = (float) event.x / scale;
    const auto zone = (float) arrowZoneWidth;

    // Tested in this order, so on a very narrow display the left arrow wins.
    if (x < zone)
    {
        if (onStep)
            onStep (-1);
    }
    else if (x > (float) getWidth() / scale - zone)
    {
        if (onStep)
            onStep (1);
    }
    else if (onClick)
    {
        onClick();
    }
}

void PresetDisplay::paint (juce::Graphics& g)
{
    const auto scale = getDesignScale (*this);
    g.addTransform (juce::AffineTransform::scale (scale));

    // The transform multiplies by the scale, so the pixel bounds are divided by it first. From
    // here on the sizes are design units.
    const auto bounds = getLocalBounds().toFloat() / scale;
    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();
    const auto cy = y + h * 0.5f;
    const auto zone = (float) arrowZoneWidth;

    drawInset (g, bounds, 5.0f);

    g.setColour (Palette::accent.withAlpha (0.08f));
    g.fillRoundedRectangle ({ x + 3.0f, y + 3.0f, juce::jmax (w - 6.0f, 0.0f), juce::jmax (h - 6.0f, 0.0f) }, 4.0f);

    g.setColour (Palette::accent);
    g.setFont (monospacedFont (13.0f, juce::Font::bold));
    // The name keeps clear of both arrow zones, and one too long for the space left ends in an
    // ellipsis.
    g.drawText (presetName, juce::Rectangle<float> (x + zone, y, juce::jmax (w - 2.0f * zone, 0.0f), h),
                juce::Justification::centred, true);

    g.setColour (Palette::accent.withAlpha (0.7f));

    juce::Path left;
    // The triangle spans 10 to 18 units from the edge, inside the 28 unit zone that reacts to a
    // press.
    left.addTriangle (x + 18.0f, cy - 5.0f, x + 18.0f, cy + 5.0f, x + 10.0f, cy);
    g.fillPath (left);

    juce::Path right;
    right.addTriangle (x + w - 18.0f, cy - 5.0f, x + w - 18.0f, cy + 5.0f, x + w - 10.0f, cy);
    g.fillPath (right);

    if (isFocusRingShown (*this))
        drawFocusRing (g, bounds, 5.0f, 1.0f);
}

} // namespace qrwui
