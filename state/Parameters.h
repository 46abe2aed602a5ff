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
    scExternalIndex,
    scListenIndex,
    numParameters
};

/** The parameters that a factory preset sets: all up to the output gain. The side-chain routing
    that follows belongs to the session, not to a preset. */
constexpr std::size_t numPresetParameters = outputIndex + 1;

/** The state property that holds the name of the last applied factory preset. */
inline const juce::Identifier presetProperty { "preset" };

/** The parameter IDs in index order. */
const juce::StringArray& parameterIds();

/** The parameters, in index order, with their ranges, defaults and value texts. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace cp
