// The lookahead as a host meets it: the latency it is told, after a change has settled, and the
// dry path of the mix and the bypass, which follow that latency.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace qrw::host
{
namespace
{

constexpr int lookaheadBlockSize = 256;

/** Runs silent blocks and delivers the host's messages until the reported latency is `expected`,
    for at most 10 s: a change reaches the host from the plug-in's message thread once it has
    settled (VST3: a restart; LV2: the latency port, written on every run). Then runs 20 ms more,
    past the delay lines' crossfade to the new length, which may have begun with the block that
    reported it. */
bool waitForLatency (juce::AudioPluginInstance& instance, int expected)
{
    juce::AudioBuffer<float> silence (instance.getTotalNumInputChannels(), lookaheadBlockSize);
    juce::MidiBuffer midi;

    for (const auto deadline = juce::Time::getMillisecondCounter() + 10000; juce::Time::getMillisecondCounter() < deadline;)
    {
        silence.clear();
        instance.processBlock (silence, midi);

        if (instance.getLatencySamples() == expected)
        {
            for (int block = 0; block * lookaheadBlockSize < (int) (0.02 * sampleRateHz); ++block)
            {
                silence.clear();
                instance.processBlock (silence, midi);
            }

            return instance.getLatencySamples() == expected;
        }

        dispatchPendingMessages();
        juce::Thread::sleep (10);
    }

    return false;
}

class LookaheadHost : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> load()
    {
        auto instance = PluginHost::get().load (GetParam(), sampleRateHz, lookaheadBlockSize);

        if (instance != nullptr)
            instance->prepareToPlay (sampleRateHz, lookaheadBlockSize);

        return instance;
    }
};

TEST_P (LookaheadHost, TheHostSeesTheLatencyOfEachSettledLookahead)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (waitForLatency (*instance, colourStageLatency));

    for (const auto& [text, expected] : { std::pair { "5", colourStageLatency + 240 }, { "10", colourStageLatency + 480 },
                                          { "0", colourStageLatency } })
    {
        setParameterText (*instance, "Lookahead", text);
        EXPECT_TRUE (waitForLatency (*instance, expected)) << text << " ms: the host still sees " << instance->getLatencySamples();
    }
}

TEST_P (LookaheadHost, MixAtHalfAndBypassStayAlignedAtEveryLookahead)
{
    // Without compression the wet path is the input delayed by the latency: a click train mixed
    // half and half comes out as the same clicks, exactly, if and only if the dry path is
    // delayed alike; bypassed, it is the input delayed by the latency too.
    juce::AudioBuffer<float> clicks (2, 9600);
    clicks.clear();

    for (int i = 100; i < clicks.getNumSamples(); i += 997)
        for (int c = 0; c < 2; ++c)
            clicks.setSample (c, i, 1.0f);

    for (const auto& [text, samples] : { std::pair { "0", 0 }, { "3", 144 }, { "10", 480 } })
    {
        SCOPED_TRACE (juce::String (text) + " ms");
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        setParameterText (*instance, "Ratio", "1");
        setParameterText (*instance, "Auto make-up", "Off");
        setParameterText (*instance, "Mix", "50");
        setParameterText (*instance, "Lookahead", text);
        ASSERT_TRUE (waitForLatency (*instance, colourStageLatency + samples));

        EXPECT_EQ (firstDifference (renderHosted (*instance, clicks, lookaheadBlockSize), clicks), -1);

        if (auto* bypass = instance->getBypassParameter(); bypass != nullptr && GetParam() == Format::vst3)
        {
            bypass->setValueNotifyingHost (1.0f);
            EXPECT_EQ (firstDifference (renderHosted (*instance, clicks, lookaheadBlockSize), clicks), -1) << "bypassed";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, LookaheadHost, ::testing::ValuesIn (hostedFormats()),
                          [] (const auto& paramInfo) { return std::string (toString (paramInfo.param)); });

} // namespace
} // namespace qrw::host
