/*
 * Lets UI tests work without a running message loop: it empties the message queue, builds mouse
 * events, and paints components into images whose pixels can be checked. A test obtains an image
 * from snapshot() or paintImage(), then compares it with another or searches an area for a colour
 * within a tolerance.
 */
#include "UiTestSupport.h"

#include <cstdlib>

namespace juce
{
// The message loop's own dispatch step, defined in juce_events; JUCE only exposes it through the
// modal loops, which this build switches off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qrwui::test
{

void dispatchPendingMessages()
{
    // With true, the call returns false on an empty queue instead of waiting. Messages posted
    // during delivery are handled too, so one that keeps reposting itself would keep this loop
    // running.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers, int numberOfClicks)
{
    // A fresh time for every event: sliders ignore repeated wheel events with the same time.
    static juce::int64 lastTime = 0;
    // Two events built within the same millisecond T still differ, for example T + 1 and T + 2,
    // because the counter grows with each call.
    const juce::Time now (++lastTime + juce::Time::currentTimeMillis());

    // The press is given the same position and time as the event itself, and the last argument
    // says the mouse has not been dragged.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now,
                             numberOfClicks, false);
}

juce::Image snapshot (juce::Component& component)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}

juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter)
{
    // The software image type keeps painting off any native or GPU-backed image, and the cleared
    // start makes unpainted pixels transparent.
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    painter (g);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Sizes must match first, since the loops below take their limits from `a` alone.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

bool closeTo (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // The tolerance is inclusive: with 3, channel values 100 and 103 are close, 100 and 104 are
    // not.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    return near (actual.getRed(), expected.getRed()) && near (actual.getGreen(), expected.getGreen())
        && near (actual.getBlue(), expected.getBlue()) && near (actual.getAlpha(), expected.getAlpha());
}

bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // The right and bottom edges are exclusive, so an empty area finds nothing and gives false.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (closeTo (image.getPixelAt (x, y), colour, tolerance))
                return true;

    return false;
}

} // namespace qrwui::test
