#pragma once

#include "state/Parameters.h"

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

namespace cp
{

/** One factory preset: a complete setting of the parameters, with its menu category and name. */
struct FactoryPreset
{
    const char* category;
    const char* name;
    std::array<float, numPresetParameters> values; // plain values in parameter index order
};

/** The 21 factory presets, grouped by category in menu order; record 0 holds the defaults. */
const std::vector<FactoryPreset>& factoryPresets();

/** Index of the factory preset called exactly `name` (the first, should two share it), or -1.
    The one lookup by name: the editor, the processor and the render tool all use it. */
int findFactoryPreset (const juce::String& name);

} // namespace cp
