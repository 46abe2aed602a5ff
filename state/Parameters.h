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

/** Each parameter's ID, as hosts, saved states and preset files know it: never changed. */
namespace ParameterIds
{
    inline constexpr const char* threshold = "cp_threshold";
    inline constexpr const char* ratio = "cp_ratio";
    inline constexpr const char* attack = "cp_attack";
    inline constexpr const char* release = "cp_release";
    inline constexpr const char* knee = "cp_knee";
    inline constexpr const char* makeup = "cp_makeup";
    inline constexpr const char* autoMakeup = "cp_auto";
    inline constexpr const char* mix = "cp_mix";
    inline constexpr const char* sidechain = "cp_sidechain";
    inline constexpr const char* colour = "cp_color";
    inline constexpr const char* output = "cp_output";
    inline constexpr const char* scExternal = "cp_sc_external";
    inline constexpr const char* scListen = "cp_sc_listen";
} // namespace ParameterIds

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
