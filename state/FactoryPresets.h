#pragma once

#include "state/Parameters.h"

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

} // namespace cp
