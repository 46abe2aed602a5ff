/*
 * Paints the surfaces that other widgets sit on, through free functions that keep no state between
 * calls and draw straight into the given graphics context, in the coordinates of the rectangle or
 * line they are handed. The background is built up as gradient, brushing, then screws, so its
 * steps must stay in that order. Colours are left set on the context, so a caller picks its own
 * again afterwards.
 */
#include "ui/PanelPainters.h"

#include "ui/Palette.h"

#include <algorithm>

namespace qrwui
{

namespace
{

// Takes the centre of the screw. The slot's ends lie about 4.1 from it, inside the head's radius
// of 6.
void drawScrew (juce::Graphics& g, float sx, float sy)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9a9a96), sx - 6.0f, sy - 6.0f,
                                             juce::Colour (0xff4a4a48), sx + 6.0f, sy + 6.0f, false));
    g.fillEllipse (sx - 6.0f, sy - 6.0f, 12.0f, 12.0f);

    g.setColour (juce::Colour (0xff2a2a28));
    g.drawLine (sx - 3.9f, sy - 1.2f, sx + 3.9f, sy + 1.2f, 1.6f);
}

} // namespace

void drawBackground (juce::Graphics& g, juce::Rectangle<float> area)
{
    g.setGradientFill (juce::ColourGradient (Palette::panelTop, 0.0f, area.getY(),
                                             Palette::panelBottom, 0.0f, area.getBottom(), false));
    g.fillRect (area);

    // Brushing: faint white lines on every other row.
    juce::Random random (7);

    for (auto y = area.getY(); y < area.getBottom(); y += 2.0f)
    {
        // nextFloat stays below 1, so the opacity runs from 0.012 to just under 0.032.
        g.setColour (juce::Colours::white.withAlpha (random.nextFloat() * 0.02f + 0.012f));
        g.drawHorizontalLine ((int) y, area.getX(), area.getRight());
    }

    drawScrew (g, area.getX() + 14.0f, area.getY() + 14.0f);
    drawScrew (g, area.getRight() - 14.0f, area.getY() + 14.0f);
    drawScrew (g, area.getX() + 14.0f, area.getBottom() - 14.0f);
    drawScrew (g, area.getRight() - 14.0f, area.getBottom() - 14.0f);
}

void drawInset (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    g.setColour (juce::Colour (0xff15181a));
    g.fillRoundedRectangle (area, cornerRadius);

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // Half a unit in, a stroke 1.5 wide reaches 0.25 beyond the area.
    g.drawRoundedRectangle (area.reduced (0.5f), cornerRadius, 1.5f);

    // A faint highlight just under the lower edge.
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // This line lies below the area, so it shows only where the clip leaves room there.
    g.drawLine (area.getX() + cornerRadius, area.getBottom() + 0.5f,
                area.getRight() - cornerRadius, area.getBottom() + 0.5f, 1.0f);
}

void drawPanelFrame (juce::Graphics& g, juce::Rectangle<int> panel)
{
    constexpr auto cornerSize = 8.0f;
    const auto area = panel.toFloat();

    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillRoundedRectangle (area, cornerSize);

    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // Half a unit in, a stroke 1 wide stays within the panel; the max calls keep a panel under 1
    // unit wide or high from giving a negative size.
    g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                            std::max (0.0f, area.getWidth() - 1.0f), std::max (0.0f, area.getHeight() - 1.0f),
                            cornerSize, 1.0f);
}

void drawEngravedLine (juce::Graphics& g, juce::Line<float> line, juce::Point<float> highlightOffset, float highlightAlpha)
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawLine (line, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
    // Drawn second, so the highlight lies on top where the two lines overlap.
    g.drawLine ({ line.getStart() + highlightOffset, line.getEnd() + highlightOffset }, 1.0f);
}

} // namespace qrwui
