/*
 * Draws knobs, buttons, labels and value boxes in design units, multiplied by the scale
 * getDesignScale gives for the component being drawn. Knobs get there by scaling the graphics
 * context once, while buttons and labels multiply each measure themselves. A knob is painted in
 * two layers, body then pointer, and both derive their circles from the same KnobGeometry, so they
 * line up only when given the same area. Buttons take their lit colour for outline and text from
 * litColour.
 */
#include "ui/Look.h"

#include "ui/DesignScale.h"
#include "ui/FocusRing.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

namespace qrwui
{

// These are defaults for the whole look: a component that sets one of these colour IDs itself
// overrides them.
Look::Look()
{
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff1e2225));
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent);
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xff1e2225));
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xff1e2225));
    setColour (juce::TooltipWindow::textColourId, Palette::text);
}

void Look::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                             float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                             juce::Slider& slider)
{
    const auto scale = getDesignScale (slider);
    // Position and size are both divided by the scale, because the transform below multiplies them
    // again. At scale 1.5 a slider 120 wide is laid out as 80 design units and still covers 120.
    const auto area = juce::Rectangle<int> (x, y, width, height).toFloat() / scale;

    // Must come before the transform, so that the caller's context gets its own scale back on
    // return.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.addTransform (juce::AffineTransform::scale (scale));

    drawKnobBody (g, area, rotaryStartAngle, rotaryEndAngle);
    // The pointer uses the same linear mapping as the ticks, so a sliderPos of 0.5 points exactly
    // at the middle one. The constructor sets no fill colour, so a slider without its own gets the
    // LookAndFeel_V4 default.
    drawKnobPointer (g, area, rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle),
                     slider.findColour (juce::Slider::rotarySliderFillColourId));
}

namespace
{
/** The knob's geometry in `area`: centre, scale radius and body radius. */
struct KnobGeometry
{
    // The shorter side decides the size, and the margins are fixed rather than proportional. A 60
    // by 60 area gives radius 30 - 4 = 26 and knobRadius 20; a shorter side of 20 or less leaves
    // no body, and isEmpty() is then true.
    explicit KnobGeometry (juce::Rectangle<float> area)
        : centre (area.getCentre()),
          radius (juce::jmin (area.getWidth(), area.getHeight()) * 0.5f - 4.0f),
          knobRadius (radius - 6.0f)
    {
    }

    /** Too small for a knob body: drawing it would turn the circles inside out. */
    bool isEmpty() const noexcept { return knobRadius <= 0.0f; }

    void radialLine (juce::Graphics& g, float angle, float fromRadius, float toRadius, float thickness) const
    {
        // Angles are in radians, clockwise from the top, as JUCE gives the rotary angles, so they
        // need no conversion.
        g.drawLine ({ centre.getPointOnCircumference (fromRadius, angle),
                      centre.getPointOnCircumference (toRadius, angle) }, thickness);
    }

    juce::Point<float> centre;
    float radius;
    float knobRadius;
};
} // namespace

void Look::drawKnobBody (juce::Graphics& g, juce::Rectangle<float> area, float rotaryStartAngle, float rotaryEndAngle)
{
    const KnobGeometry knob (area);

    if (knob.isEmpty())
        return;

    const auto centre = knob.centre;
    const auto radius = knob.radius;
    const auto knobRadius = knob.knobRadius;

    // Scale: eleven ticks, the two ends and the middle longer.
    g.setColour (Palette::textDim);

    for (int i = 0; i <= 10; ++i)
    {
        const auto angle = (rotaryEndAngle - rotaryStartAngle) * (float) i / 10.0f + rotaryStartAngle;
        const auto major = i % 5 == 0;
        knob.radialLine (g, angle, radius + 1.0f, radius + (major ? 5.0f : 3.0f), major ? 1.4f : 1.0f);
    }

    // Drop shadow, body and knurled rim.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    // Offset 2 right and 4 down; the body painted next covers all but a crescent at the lower
    // right.
    g.fillEllipse (centre.x - knobRadius + 2.0f, centre.y - knobRadius + 4.0f, knobRadius * 2.0f, knobRadius * 2.0f);

    const auto body = juce::Rectangle<float> (knobRadius * 2.0f, knobRadius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3c3f42), centre.x, centre.y - knobRadius,
                                             juce::Colour (0xff111314), centre.x, centre.y + knobRadius, false));
    g.fillEllipse (body);

    g.setColour (juce::Colours::white.withAlpha (0.07f));

    // One line every 10 degrees around the full circle, independent of the rotary range.
    for (int j = 0; j < 36; ++j)
        knob.radialLine (g, juce::MathConstants<float>::twoPi * (float) j / 36.0f, knobRadius - 3.0f, knobRadius, 1.0f);

    // Cap.
    const auto capRadius = knobRadius * 0.72f;
    const auto cap = juce::Rectangle<float> (capRadius * 2.0f, capRadius * 2.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a5e61), centre.x - capRadius, centre.y - capRadius,
                                             juce::Colour (0xff1c1e20), centre.x + capRadius, centre.y + capRadius, false));
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawEllipse (cap, 1.0f);
}

void Look::drawKnobPointer (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour colour)
{
    const KnobGeometry knob (area);

    if (knob.isEmpty())
        return;

    g.setColour (colour);
    // For a knobRadius of 20 the pointer runs from 5 to 18, staying inside the rim.
    knob.radialLine (g, angle, knob.knobRadius * 0.25f, knob.knobRadius - 2.0f, 3.0f);
}

juce::Label* Look::createSliderTextBox (juce::Slider& slider)
{
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);
    label->setFont (monospacedFont (11.5f, juce::Font::plain));
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, Palette::text);
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label->setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    return label;
}

juce::Colour Look::litColour (const juce::Component& button)
{
    // isColourSpecified looks only at the button itself. Calling findColour without this check
    // would return the look-and-feel's default instead of the accent.
    return button.isColourSpecified (juce::TextButton::textColourOnId) ? button.findColour (juce::TextButton::textColourOnId)
                                                                        : Palette::accent;
}

// The background colour passed in is ignored: the toggle state alone picks the gradient.
void Look::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto scale = getDesignScale (button);
    // The outline is one design unit thick and centred on its path, so insetting by half of that
    // keeps it within the component.
    const auto bounds = button.getLocalBounds().toFloat().reduced (0.5f * scale);
    const auto on = button.getToggleState();
    const auto cornerRadius = 4.0f * scale;
    const auto lit = litColour (button);

    g.setGradientFill (juce::ColourGradient (juce::Colour (on ? 0xff4a4030 : 0xff3a3e41), bounds.getX(), bounds.getY(),
                                             juce::Colour (on ? 0xff2a241a : 0xff222527), bounds.getX(), bounds.getBottom(),
                                             false));
    g.fillRoundedRectangle (bounds, cornerRadius);

    g.setColour (on ? lit.withAlpha (0.8f) : juce::Colours::black.withAlpha (0.6f));
    g.drawRoundedRectangle (bounds, cornerRadius, scale);

    if (shouldDrawButtonAsDown || shouldDrawButtonAsHighlighted)
    {
        // Pressed takes precedence over hovered when both are set.
        g.setColour (juce::Colours::white.withAlpha (shouldDrawButtonAsDown ? 0.08f : 0.04f));
        g.fillRoundedRectangle (bounds, cornerRadius);
    }

    // Drawn last so that the fill and the highlight do not cover it.
    if (isFocusRingShown (button))
        drawFocusRing (g, bounds, cornerRadius, scale);
}

void Look::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setColour (button.getToggleState() ? litColour (button) : Palette::text);
    g.setFont (monospacedFont (11.0f * getDesignScale (button), juce::Font::bold));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void Look::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.isBeingEdited())
    {
        // The text editor on top shows the text.
        g.setColour (juce::Colour (0xff15181a));
        g.fillRoundedRectangle (label.getLocalBounds().toFloat(), 3.0f * getDesignScale (label));
        return;
    }

    // A label directly inside a slider is drawn at a fixed 12.5 design units, whatever font it
    // carries.
    const auto isSliderTextBox = dynamic_cast<juce::Slider*> (label.getParentComponent()) != nullptr;

    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (isSliderTextBox ? monospacedFont (12.5f * getDesignScale (label), juce::Font::plain) : getLabelFont (label));
    // Keeps to one line, squeezing the text to as little as 70% of its width before shortening it.
    g.drawFittedText (label.getText(), label.getLocalBounds(), label.getJustificationType(), 1, 0.7f);
}

juce::Font Look::getLabelFont (juce::Label& label)
{
    const auto& font = label.getFont();
    // Returns a scaled copy and leaves the label's font in design units, so repeated calls do not
    // compound the scale.
    return font.withHeight (font.getHeight() * getDesignScale (label));
}

juce::Font Look::getPopupMenuFont()
{
    // No component is passed in here, so no design scale is applied to this height.
    return defaultFont (14.0f, juce::Font::plain);
}

} // namespace qrwui
