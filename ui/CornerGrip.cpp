/*
 * Draws the resize grip by scaling the context to design units and stroking three diagonal ridges,
 * each a dark line with a faint light one offset below it, while the base class handles the
 * dragging.
 */
#include "ui/CornerGrip.h"

#include "ui/DesignScale.h"

namespace qrwui
{

CornerGrip::CornerGrip (juce::Component& windowToResize, juce::ComponentBoundsConstrainer* windowConstrainer)
    : juce::ResizableCornerComponent (&windowToResize, windowConstrainer)
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

void CornerGrip::paint (juce::Graphics& g)
{
    const auto scale = getDesignScale (*this);
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto w = (float) getWidth() / scale;
    const auto h = (float) getHeight() / scale;

    // Diagonal ridges 4, 8 and 12 units from the corner, clear of the corner screw.
    for (auto distance : { 4.0f, 8.0f, 12.0f })
    {
        // For distance 4 in an 18 by 18 unit grip, the ridge runs from (12, 16) to (16, 12).
        const juce::Line<float> ridge (w - distance - 2.0f, h - 2.0f, w - 2.0f, h - distance - 2.0f);

        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawLine (ridge, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine ({ ridge.getStart().translated (1.0f, 1.0f), ridge.getEnd().translated (1.0f, 1.0f) }, 1.0f);
    }
}

} // namespace qrwui
