#include "ui/KnobSlider.h"

#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/Look.h"
#include "ui/StaticLayer.h"

namespace qrwui
{

void KnobSlider::parentHierarchyChanged()
{
    juce::Slider::parentHierarchyChanged();
    setOpaque (Backdrop::isAvailable (*this));
}

juce::Rectangle<float> KnobSlider::getKnobArea() const
{
    return getLookAndFeel().getSliderLayout (const_cast<KnobSlider&> (*this)).sliderBounds.toFloat() / getDesignScale (*this);
}

juce::uint64 KnobSlider::getStaticArtworkKey() const
{
    const auto area = getKnobArea();
    const auto rotary = getRotaryParameters();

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
        if (isOpaque())
            Backdrop::paint (g, *this);

        juce::Slider::paint (g);
        return;
    }

    StaticLayer::drawBehind (g, *this);

    const auto rotary = getRotaryParameters();
    const auto position = (float) valueToProportionOfLength (getValue());
    const auto angle = rotary.startAngleRadians + position * (rotary.endAngleRadians - rotary.startAngleRadians);

    g.addTransform (juce::AffineTransform::scale (getDesignScale (*this)));
    look->drawKnobPointer (g, getKnobArea(), angle, findColour (juce::Slider::rotarySliderFillColourId));
}

} // namespace qrwui
