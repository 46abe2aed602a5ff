#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>

namespace cp
{

/** Position of each parameter in the ID list: the index used by the audio thread, the preset
    records and preset application. */
enum ParameterIndex : std::size_t
{
    thresholdIndex,
    ratioIndex,
    attackIndex,
    releaseIndex,
    kneeIndex,
    makeupIndex,
    autoMakeupIndex,
    mixIndex,
    sidechainIndex,
    colourIndex,
    outputIndex,
    numParameters
};

/** The state property that holds the name of the last applied factory preset. */
inline const juce::Identifier presetProperty { "preset" };

/** The eleven parameter IDs in index order. */
const juce::StringArray& parameterIds();

/** The eleven parameters, in index order, with their ranges, defaults and value texts. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace cp
