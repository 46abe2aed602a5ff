#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cp
{

/** A region of the editor's window (the header, the meters, the controls, the graph drawer),
    laid out in the window's design units: pixels at 100 %.

    The window places each panel at its design rectangle and scale; the panel places its children
    in its own design units, from its top-left corner. Every edge is rounded in the window's pixel
    grid, as if the child were the window's own, so that the children touch where the design's
    rectangles touch, whichever panel they are in.

    A panel is transparent and paints nothing itself: what it shows of its own (a frame, a
    caption) it paints in paintArtwork, which the window paints once per size into its static
    layer. */
class Panel : public juce::Component
{
public:
    Panel() { setInterceptsMouseClicks (false, true); }

    /** Places the panel at `designArea` of the window at `pixelsPerUnit`, and lays out its children. */
    void place (juce::Rectangle<int> designArea, float pixelsPerUnit);

    /** Where the panel lies in the window, in design units. */
    juce::Rectangle<int> getDesignArea() const noexcept { return designArea; }

    /** What the panel shows of its own, in its design units: painted by the window under every
        child of the panel. */
    virtual void paintArtwork (juce::Graphics&) {}

    /** Gives `child` the panel's design rectangle `designBounds`. */
    void placeChild (juce::Component& child, juce::Rectangle<int> designBounds);

protected:
    /** Lays out the children in `area`, the panel's design rectangle from (0, 0). */
    virtual void layOut (juce::Rectangle<int> area) = 0;

    float getScale() const noexcept { return scale; }

private:
    juce::Rectangle<int> designArea;
    float scale = 1.0f;
};

} // namespace cp
