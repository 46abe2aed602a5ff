#pragma once

#include <juce_core/juce_core.h>

namespace cp::render
{

/** Index of the factory preset with exactly this name. Throws UsageError naming the nearest
    names when there is none. */
int findPreset (const juce::String& name);

/** The factory presets, one per line, under their category headings. */
juce::String listPresets();

} // namespace cp::render
