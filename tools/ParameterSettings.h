#pragma once

#include "tools/RenderOptions.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace cp::render
{

/** Checks every setting (known ID, a finite number within the parameter's range) and applies
    them in order. Throws UsageError on the first bad one, before anything is applied. */
void applyParameterSettings (juce::AudioProcessorValueTreeState& state, const std::vector<ParameterSetting>& settings);

/** One line per parameter: ID, name, range and default. */
juce::String describeParameters (const juce::AudioProcessorValueTreeState& state);

} // namespace cp::render
