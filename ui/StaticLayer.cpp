#include "ui/StaticLayer.h"

#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/StaticArtwork.h"

namespace qrwui
{

namespace
{
bool cachingEnabled = true;

/** Folds in the place, size, opacity, design scale and artwork key of every widget below
    `parent`. */
void addWidgetKeys (StaticArtwork::Key& key, const juce::Component& window, const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible() || child->isTransformed())
            continue;

        if (const auto* artwork = dynamic_cast<const StaticArtwork*> (child))
        {
            const auto position = window.getLocalPoint (child, juce::Point<int>());
            key.add (position.x).add (position.y).add (child->getWidth()).add (child->getHeight())
               .add (child->isOpaque() ? 1 : 0).add (getDesignScale (*child)).add (artwork->getStaticArtworkKey());
        }

        addWidgetKeys (key, window, *child);
    }
}

/** Keeps `g` from painting where opaque components inside `parent` will paint, as a component's
    painting does before it paints itself. */
bool excludeOpaqueChildren (const juce::Component& parent, juce::Graphics& g, juce::Rectangle<int> clip, juce::Point<int> delta)
{
    bool excluded = false;

    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        const auto& child = *parent.getChildComponent (i);

        if (! child.isVisible() || child.isTransformed())
            continue;

        const auto childClip = clip.getIntersection (child.getBounds());

        if (childClip.isEmpty())
            continue;

        if (child.isOpaque() && child.getAlpha() >= 1.0f)
        {
            g.excludeClipRegion (childClip + delta);
            excluded = true;
        }
        else if (excludeOpaqueChildren (child, g, childClip - child.getPosition(), child.getPosition() + delta))
        {
            excluded = true;
        }
    }

    return excluded;
}
} // namespace

StaticLayer::StaticLayer (juce::Component& windowToCache) : window (windowToCache) {}
StaticLayer::~StaticLayer() = default;

void StaticLayer::setCachingEnabled (bool shouldCache) { cachingEnabled = shouldCache; }
bool StaticLayer::isCachingEnabled() { return cachingEnabled; }

StaticLayer* StaticLayer::find (const juce::Component& component)
{
    // The layer is in the window's coordinates: a transform on the way up would move the pixels.
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
    {
        if (auto* layer = dynamic_cast<StaticLayer*> (const_cast<juce::Component*> (c)))
            return layer;

        if (c->isTransformed())
            return nullptr;
    }

    return nullptr;
}

juce::uint64 StaticLayer::getKey (float pixelScale) const
{
    StaticArtwork::Key key;
    key.add (pixelScale).add (window.getWidth()).add (window.getHeight()).add (getDesignScale (window));
    addWidgetKeys (key, window, window);
    return key.get();
}

void StaticLayer::paintDirectly (juce::Graphics& g, juce::Component& component)
{
    const juce::Graphics::ScopedSaveState savedState (g);

    if (auto* layer = dynamic_cast<StaticLayer*> (&component); layer != nullptr && &layer->window == &component)
    {
        layer->paintWindowArtwork (g);
        return;
    }

    if (auto* artwork = dynamic_cast<StaticArtwork*> (&component))
    {
        Backdrop::paint (g, component);
        artwork->paintStaticArtwork (g);
    }
}

void StaticLayer::paintStaticParts (juce::Graphics& g, juce::Component& component)
{
    // Exactly as a component paints itself and its children, clipping included (clipping
    // changes how some fills round at its edges), with each component's paint reduced to what
    // it paints before its moving parts.
    const auto clipBounds = g.getClipBounds();

    {
        const juce::Graphics::ScopedSaveState savedState (g);

        if (! (excludeOpaqueChildren (component, g, clipBounds, {}) && g.isClipEmpty()))
            paintDirectly (g, component);
    }

    const auto& children = component.getChildren();

    for (int i = 0; i < children.size(); ++i)
    {
        auto& child = *children.getUnchecked (i);

        if (! child.isVisible() || child.isTransformed() || ! clipBounds.intersects (child.getBounds()))
            continue;

        const juce::Graphics::ScopedSaveState savedState (g);

        if (! g.reduceClipRegion (child.getBounds()))
            continue;

        auto nothingClipped = true;

        for (int j = i + 1; j < children.size(); ++j)
        {
            const auto& sibling = *children.getUnchecked (j);

            if (sibling.isOpaque() && sibling.isVisible() && ! sibling.isTransformed())
            {
                nothingClipped = false;
                g.excludeClipRegion (sibling.getBounds());
            }
        }

        if (nothingClipped || ! g.isClipEmpty())
        {
            g.setOrigin (child.getPosition());
            paintStaticParts (g, child);
        }
    }
}

void StaticLayer::paintLayer (float pixelScale)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) window.getWidth() * pixelScale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) window.getHeight() * pixelScale));

    // The window is opaque, and so is the screen it is shown on: painting on the same kind of
    // pixels keeps every blend's rounding the same as painting on the screen.
    image = juce::Image (juce::Image::RGB, width, height, true);

    const juce::ScopedValueSetter<bool> painting (isPainting, true);
    juce::Graphics g (image);

    if (! juce::approximatelyEqual (pixelScale, 1.0f))
        g.addTransform (juce::AffineTransform::scale (pixelScale));

    paintStaticParts (g, window);
}

void StaticLayer::drawBehind (juce::Graphics& g, juce::Component& component)
{
    auto* layer = cachingEnabled ? find (component) : nullptr;

    // While the layer itself is painted, the window's artwork is painted directly.
    if (layer == nullptr || layer->isPainting)
    {
        paintDirectly (g, component);
        return;
    }

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto key = layer->getKey (pixelScale);

    if (layer->image.isNull() || key != layer->paintedKey)
    {
        layer->paintLayer (pixelScale);
        layer->paintedKey = key;
    }

    // Pixel for pixel: copied, never resampled.
    const auto place = layer->window.getLocalPoint (&component, juce::Point<int>()).toFloat();
    const juce::Graphics::ScopedSaveState savedState (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (layer->image, juce::AffineTransform::scale (1.0f / pixelScale).translated (-place));
}

} // namespace qrwui
