#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui::test
{

/** Delivers every message waiting in the message queue (async updates, posted clicks), as the
    message loop would between two events. The test thread is the message thread. */
void dispatchPendingMessages();

/** A mouse event at `position` in `component`'s coordinates. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier,
                               int numberOfClicks = 1);

/** The component painted on its own into an image of its size. */
juce::Image snapshot (juce::Component& component);

/** Paints into a fresh transparent image of the given size. */
juce::Image paintImage (int width, int height, const std::function<void (juce::Graphics&)>& painter);

/** True if the two images have the same size and identical pixels. */
bool samePixels (const juce::Image& a, const juce::Image& b);

/** True if the colours differ by at most `tolerance` in every channel, alpha included. */
bool closeTo (juce::Colour actual, juce::Colour expected, int tolerance = 3);

/** True if any pixel in `area` of `image` is within `tolerance` of `colour`. */
bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 3);

} // namespace qrwui::test
