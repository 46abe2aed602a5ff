#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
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
    linkIndex,
    channelsIndex,
    detectorIndex,
    lookaheadIndex,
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
    inline constexpr const char* link = "cp_link";
    inline constexpr const char* channels = "cp_channels";
    inline constexpr const char* detector = "cp_detector";
    inline constexpr const char* lookahead = "cp_lookahead";
} // namespace ParameterIds

/** The parameters that a preset sets, in the order its values are listed: all but the side-chain
    routing, which belongs to the session. */
inline constexpr std::array<ParameterIndex, 15> presetParameterIndices {
    thresholdIndex, ratioIndex, attackIndex, releaseIndex, kneeIndex, makeupIndex, autoMakeupIndex, mixIndex,
    sidechainIndex, colourIndex, outputIndex, linkIndex, channelsIndex, detectorIndex, lookaheadIndex
};

constexpr std::size_t numPresetParameters = presetParameterIndices.size();

/** How many values a preset of the first release lists: those up to the output gain. The ones
    after them take their defaults when such a list is read. */
constexpr std::size_t numFirstReleasePresetParameters = outputIndex + 1;

/** The longest lookahead, in ms: what the delay lines are sized for. */
inline constexpr float maximumLookaheadMs = 10.0f;

/** The state property that holds the name of the last applied factory preset. */
inline const juce::Identifier presetProperty { "preset" };

/** The parameter IDs in index order. */
const juce::StringArray& parameterIds();

/** The parameters, in index order, with their ranges, defaults and value texts. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace cp
