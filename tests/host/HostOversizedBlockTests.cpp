// A VST3 host that sends more samples in one call than the maximum block it prepared the module
// for breaks the format's contract, but hosts do it (offline rendering, freezing, validators).
// The module must give exactly the audio that conforming blocks give, and damage nothing: the
// suite runs these cases once more under glibc's checking allocator, which aborts at the first
// damaged heap block, and every instance is destroyed inside its test.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace qrw::host
{
namespace
{

constexpr int preparedBlockSize = 512;

/** Which part of the client's block path the host's calls go through. */
enum class Path
{
    processed,     // the processor's signal path
    bypassed,      // the host's bypass parameter on
    inputDisabled  // the host has switched the input bus off: the client feeds silence
};

struct OversizedCase
{
    Path path;
    int numChannels;
    int blocksPerCall; // host block length as a multiple of the prepared maximum

    friend std::ostream& operator<< (std::ostream& os, const OversizedCase& c)
    {
        const char* paths[] = { "processed", "bypassed", "input disabled" };
        return os << paths[(int) c.path] << ", " << c.numChannels << " channels, " << c.blocksPerCall << " x prepared";
    }
};

/** A fresh VST3 instance for the case, prepared for `preparedBlockSize`, compressing audibly. */
std::unique_ptr<juce::AudioPluginInstance> loadPrepared (const OversizedCase& c)
{
    auto instance = PluginHost::get().load (Format::vst3, sampleRateHz, preparedBlockSize);

    if (instance == nullptr)
        return {};

    const auto channels = juce::AudioChannelSet::canonicalChannelSet (c.numChannels);
    const auto layout = withMainBuses (*instance, c.path == Path::inputDisabled ? juce::AudioChannelSet::disabled() : channels,
                                       channels);

    if (! instance->setBusesLayout (layout))
        return {};

    setParameterText (*instance, "Threshold", "-30");
    setParameterText (*instance, "Ratio", "6");
    setParameterText (*instance, "Colour", "Tape");
    setParameterText (*instance, "Mix", "70");

    if (c.path == Path::bypassed)
        instance->getBypassParameter()->setValueNotifyingHost (1.0f);

    instance->prepareToPlay (sampleRateHz, preparedBlockSize);
    return instance;
}

class OversizedBlocks : public ::testing::TestWithParam<OversizedCase>
{
};

TEST_P (OversizedBlocks, GiveTheAudioOfConformingBlocks)
{
    const auto& c = GetParam();
    const auto input = makeTestSignal (c.numChannels, preparedBlockSize * 16 * 3 + 100, sampleRateHz);

    juce::AudioBuffer<float> conforming, oversized;

    {
        const auto instance = loadPrepared (c);
        ASSERT_NE (instance, nullptr);
        conforming = renderHosted (*instance, input, preparedBlockSize);
    }

    {
        const auto instance = loadPrepared (c);
        ASSERT_NE (instance, nullptr);
        oversized = renderHosted (*instance, input, preparedBlockSize * c.blocksPerCall);
    }

    ASSERT_EQ (oversized.getNumChannels(), c.numChannels);
    EXPECT_EQ (firstDifference (oversized, conforming), -1);

    if (c.path == Path::inputDisabled)
        EXPECT_EQ (oversized.getMagnitude (0, oversized.getNumSamples()), 0.0f);
    else
        EXPECT_GT (oversized.getMagnitude (0, oversized.getNumSamples()), 0.1f);
}

std::vector<OversizedCase> oversizedCases()
{
    std::vector<OversizedCase> cases;

    // A disabled input is a stereo case: the client accepts it only with the default layout.
    for (auto path : { Path::processed, Path::bypassed, Path::inputDisabled })
        for (auto numChannels : { 1, 2 })
            for (auto blocksPerCall : { 1, 2, 4, 16 })
                if (path != Path::inputDisabled || numChannels == 2)
                    cases.push_back ({ path, numChannels, blocksPerCall });

    return cases;
}

std::string caseName (const ::testing::TestParamInfo<OversizedCase>& info)
{
    const char* paths[] = { "Processed", "Bypassed", "InputDisabled" };
    const auto& c = info.param;
    return std::string (paths[(int) c.path]) + (c.numChannels == 1 ? "Mono" : "Stereo") + "Times"
         + std::to_string (c.blocksPerCall);
}

INSTANTIATE_TEST_SUITE_P (Vst3, OversizedBlocks, ::testing::ValuesIn (oversizedCases()), caseName);

} // namespace
} // namespace qrw::host
