/*
 * Stores the scale as a property on the owner, so that a lookup from any depth finds it by walking
 * up the parents, and runs resized() through the tree below when it changes, since a new scale
 * need not change any bounds.
 */
#include "ui/DesignScale.h"

namespace qrwui
{

namespace
{
const juce::Identifier designScaleProperty { "qrwuiDesignScale" };

void layOutAgain (juce::Component& component)
{
    component.resized();

    for (auto* child : component.getChildren())
        layOutAgain (*child);
}
} // namespace

void setDesignScale (juce::Component& owner, float pixelsPerUnit)
{
    auto& properties = owner.getProperties();
    const auto* current = properties.getVarPointer (designScaleProperty);

    if (current != nullptr && (float) *current == pixelsPerUnit)
        return;

    properties.set (designScaleProperty, pixelsPerUnit);

    // The owner's own resized() is not called, so an owner can set the scale from there without
    // recursing.
    for (auto* child : owner.getChildren())
        layOutAgain (*child);

    owner.repaint();
}

float getDesignScale (const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (const auto* scale = c->getProperties().getVarPointer (designScaleProperty))
            return (float) *scale;

    return 1.0f;
}

juce::Rectangle<int> scaleDesignRect (juce::Rectangle<int> designRect, float pixelsPerUnit)
{
    // At 1.2, the touching spans 0-3 and 3-6 become 0-4 and 4-7: the widths differ but the edge
    // stays shared.
    const auto edge = [pixelsPerUnit] (int designCoordinate) { return juce::roundToInt ((float) designCoordinate * pixelsPerUnit); };
    return juce::Rectangle<int>::leftTopRightBottom (edge (designRect.getX()), edge (designRect.getY()),
                                                     edge (designRect.getRight()), edge (designRect.getBottom()));
}

} // namespace qrwui
