#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qrwui
{

/** Paints the brushed-metal panel with a screw in each corner into `area`.
    The brushing comes from a freshly seeded generator, so every repaint looks the same. */
void drawBackground (juce::Graphics& g, juce::Rectangle<float> area);

/** Paints a recessed dark well into `area`: the backdrop of the meters and the preset display. */
void drawInset (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** Paints the shaded, rounded frame of one of the window's panels into `area`. */
void drawPanelFrame (juce::Graphics& g, juce::Rectangle<int> area);

/** Paints `line` engraved into the panel: a dark line with a faint highlight `highlightOffset`
    away from it. */
void drawEngravedLine (juce::Graphics& g, juce::Line<float> line, juce::Point<float> highlightOffset, float highlightAlpha);

} // namespace qrwui
