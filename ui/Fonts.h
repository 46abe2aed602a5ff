#pragma once

#include <juce_graphics/juce_graphics.h>

namespace qrwui
{

/** The one place where the kit turns a typeface name, a height and style flags
    (juce::Font::plain, juce::Font::bold, ...) into a font. */
inline juce::Font makeFont (const juce::String& typefaceName, float height, int styleFlags)
{
    return { typefaceName, height, styleFlags };
}

/** The kit's text font: the default monospaced typeface at the given height and style. */
inline juce::Font monospacedFont (float height, int styleFlags)
{
    return makeFont (juce::Font::getDefaultMonospacedFontName(), height, styleFlags);
}

/** The default (proportional) typeface at the given height and style. */
inline juce::Font defaultFont (float height, int styleFlags)
{
    return makeFont (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}

} // namespace qrwui
