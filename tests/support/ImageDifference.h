#pragma once

#include <juce_graphics/juce_graphics.h>

#include <string>

namespace qrw::test
{

/** Where two renderings first differ, with both pixels, for a failure message; "identical" when
    they do not. */
inline std::string firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return "sizes differ";

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return "first difference at " + std::to_string (x) + "," + std::to_string (y) + ": "
                     + a.getPixelAt (x, y).toDisplayString (true).toStdString() + " against "
                     + b.getPixelAt (x, y).toDisplayString (true).toStdString();

    return "identical";
}

} // namespace qrw::test
