#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** What lies behind a component: the paint of each of its ancestors up to the nearest opaque
    one, each ancestor's own paint only, not its other children.

    A widget that paints its backdrop first covers every pixel of its bounds, so it can be
    opaque: its repaints then never reach the components behind it, and it can keep its static
    artwork together with what lies behind it in one cached image. */
struct Backdrop
{
    /** True when `component` has a backdrop to paint: an opaque ancestor with nothing
        transformed between the two. */
    static bool isAvailable (const juce::Component& component);

    /** Paints the backdrop into `g`, which draws in `component`'s own coordinates. Paints nothing
        when none is available. */
    static void paint (juce::Graphics& g, const juce::Component& component);
};

} // namespace qrwui
