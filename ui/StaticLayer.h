#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** Everything in an opaque window that does not move, kept in one image of the window at the
    screen's pixel resolution: the window's own artwork (panels, text) with the static artwork of
    every StaticArtwork widget painted over it at its place. The window and its opaque widgets
    blit their part of it and draw only what moves over it.

    The layer is painted exactly as the window and its widgets would paint themselves, in the
    same pixel grid and in the same order, so a blit shows the very pixels that painting directly
    would. It is painted again when the window's size, the pixel scale, or any widget's place,
    size, design scale or artwork key changes.

    A window derives from it and paints its own artwork in paintWindowArtwork; its paint is then
    a call to drawBehind (g, *this). */
class StaticLayer
{
public:
    explicit StaticLayer (juce::Component& window);
    virtual ~StaticLayer();

    /** The window's own artwork, in its own coordinates: everything its paint would draw. */
    virtual void paintWindowArtwork (juce::Graphics& g) = 0;

    /** Draws, into `g` (which draws in `component`'s coordinates), what the window shows at the
        component's place before the component draws what moves: the window's artwork and the
        static artwork behind and of the component. For the window itself and every component
        inside an opaque window; without a layer above it, or with caching switched off, it
        paints the same directly. */
    static void drawBehind (juce::Graphics& g, juce::Component& component);

    /** With caching switched off every window paints its artwork and every widget its static
        artwork directly, on every paint: the reference that the layer must match exactly. On by
        default. */
    static void setCachingEnabled (bool shouldCache);
    static bool isCachingEnabled();

private:
    static StaticLayer* find (const juce::Component& component);

    /** What `component` paints before its moving parts: the window its artwork; a widget what
        lies behind it and its static artwork; any other component nothing. */
    static void paintDirectly (juce::Graphics& g, juce::Component& component);

    /** Paints `component` and everything inside it as a component paints itself and its
        children, with each one's paint replaced by paintDirectly. */
    static void paintStaticParts (juce::Graphics& g, juce::Component& component);

    juce::uint64 getKey (float pixelScale) const;
    void paintLayer (float pixelScale);

    juce::Component& window;
    juce::Image image;
    juce::uint64 paintedKey = 0;
    bool isPainting = false;

    JUCE_DECLARE_NON_COPYABLE (StaticLayer)
};

} // namespace qrwui
