#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** The kit's widgets are designed in units of one pixel at 100 %. An owner that shows them
    larger or smaller sets a design scale (pixels per design unit) on itself; every component
    inside it draws its design at that scale: outlines, corner radii, fonts and margins grow
    with it, so the whole design scales as one and is drawn sharp at every size.

    Setting a new scale lays out every component inside again. */
void setDesignScale (juce::Component& owner, float pixelsPerUnit);

/** The design scale that `component` shows at: the nearest one set on it or an ancestor, 1 if
    none is. */
float getDesignScale (const juce::Component& component);

/** A rectangle of the design at `pixelsPerUnit`, in whole pixels. Its edges are rounded, not its
    size, so rectangles that touch in the design still touch. */
juce::Rectangle<int> scaleDesignRect (juce::Rectangle<int> designRect, float pixelsPerUnit);

} // namespace qrwui
