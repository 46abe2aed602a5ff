/*
 * Paints a component's ancestors back to front, climbing recursively to the nearest opaque one.
 */
#include "ui/Backdrop.h"

namespace qrwui
{

bool Backdrop::isAvailable (const juce::Component& component)
{
    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        if (c->isTransformed())
            return false;

        if (c->getParentComponent()->isOpaque())
            return true;
    }

    return false;
}

void Backdrop::paint (juce::Graphics& g, const juce::Component& component)
{
    if (! isAvailable (component))
        return;

    auto& parent = *component.getParentComponent();

    const juce::Graphics::ScopedSaveState savedState (g);
    // Negating the position moves the context into the parent's coordinates: for a child at (10,
    // 20), the parent's point (10, 20) lands on the child's (0, 0).
    g.setOrigin (-component.getPosition());
    g.reduceClipRegion (component.getBounds());

    if (! parent.isOpaque())
        paint (g, parent);

    parent.paint (g);
}

} // namespace qrwui
