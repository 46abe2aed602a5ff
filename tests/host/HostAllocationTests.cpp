// Counts the heap allocations that the built modules make on the host's audio thread. This
// binary replaces the C and C++ allocation functions and exports them, so the allocations of the
// modules it loads land in them too.

#include "HostedPlugin.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace qrw::host
{
namespace
{

struct AllocationCase
{
    Format format;
    int blockSize;
    int numChannels;
    int keyChannels = 0; // VST3: the side-chain bus enabled with this many channels

    friend std::ostream& operator<< (std::ostream& os, const AllocationCase& c)
    {
        return os << toString (c.format) << ", " << c.blockSize << " samples, " << c.numChannels << " channels, "
                  << c.keyChannels << " key channels";
    }
};

class HostAudioThread : public ::testing::TestWithParam<AllocationCase>
{
};

TEST_P (HostAudioThread, ProcessesWithoutAllocating)
{
    if (! test::canCountAllocations)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";

    const auto& c = GetParam();
    constexpr auto sampleRate = 48000.0;
    constexpr int numCalls = 1200;

    const auto instance = PluginHost::get().load (c.format, sampleRate, c.blockSize);
    ASSERT_NE (instance, nullptr);

    const auto channels = juce::AudioChannelSet::canonicalChannelSet (c.numChannels);
    ASSERT_TRUE (instance->setBusesLayout (withMainBuses (*instance, channels, channels,
                                                          juce::AudioChannelSet::canonicalChannelSet (c.keyChannels))));

    auto* colour = findParameter (*instance, "Colour");
    auto* threshold = findParameter (*instance, "Threshold");
    auto* mix = findParameter (*instance, "Mix");
    auto* sidechain = findParameter (*instance, "Side-chain HPF");
    auto* external = findParameter (*instance, "External side-chain");
    auto* listen = findParameter (*instance, "Side-chain listen");
    auto* bypass = instance->getBypassParameter() != nullptr ? instance->getBypassParameter()
                                                             : findParameter (*instance, "Bypass");
    ASSERT_TRUE (colour != nullptr && threshold != nullptr && mix != nullptr && sidechain != nullptr && bypass != nullptr);
    ASSERT_TRUE (external != nullptr && listen != nullptr);

    instance->prepareToPlay (sampleRate, c.blockSize);

    const auto numBufferChannels = juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels());
    const auto signal = makeTestSignal (numBufferChannels, c.blockSize * 16, sampleRate);
    juce::AudioBuffer<float> buffer (numBufferChannels, c.blockSize);
    juce::MidiBuffer midi;
    int processCalls = 0;

    // The host's side of the first call may set itself up: it is made here, on another thread.
    // The audio thread is fresh, and nothing may allocate on it from its very first call, which
    // already carries parameter changes.
    instance->processBlock (buffer, midi);
    test::resetAllocationCount();

    std::thread audioThread ([&]
    {
        for (int call = 0; call < numCalls; ++call)
        {
            // Automation, as a host plays it: the parameters move every few blocks, the colour
            // steps through every mode, bypass goes on and off, and so do External and Listen.
            if (call % 4 == 0)
            {
                const auto step = (float) ((call / 4) % 12);
                colour->setValue (std::fmod (step, 3.0f) / 2.0f);
                threshold->setValue (step / 11.0f);
                mix->setValue (1.0f - step / 22.0f);
                sidechain->setValue (step / 11.0f);
                bypass->setValue (call % 100 >= 80 ? 1.0f : 0.0f);
                external->setValue ((call / 8) % 2 == 0 ? 0.0f : 1.0f);
                listen->setValue ((call / 12) % 3 == 0 ? 1.0f : 0.0f);
            }

            for (int ch = 0; ch < numBufferChannels; ++ch)
                buffer.copyFrom (ch, 0, signal, ch, (call % 16) * c.blockSize, c.blockSize);

            test::ScopedAllocationCount counting;
            instance->processBlock (buffer, midi);
            ++processCalls;
        }
    });

    audioThread.join();

    EXPECT_EQ (processCalls, numCalls);
    EXPECT_EQ (test::getAllocationCount(), 0) << "allocations in " << numCalls << " process calls";
}

std::vector<AllocationCase> allCases()
{
    std::vector<AllocationCase> cases;

    // An LV2 plug-in's ports are fixed in its manifest: the client declares the default stereo
    // layout only, so mono is a VST3 case.
    // Its key ports are always there too.
    for (auto blockSize : { 512, 64 })
    {
        cases.push_back ({ Format::vst3, blockSize, 2 });
        cases.push_back ({ Format::vst3, blockSize, 1 });
        cases.push_back ({ Format::vst3, blockSize, 2, 2 });
        cases.push_back ({ Format::vst3, blockSize, 1, 2 });
        cases.push_back ({ Format::lv2, blockSize, 2 });
    }

    return cases;
}

INSTANTIATE_TEST_SUITE_P (Modules, HostAudioThread, ::testing::ValuesIn (allCases()),
                          [] (const auto& paramInfo)
                          {
                              const auto& c = paramInfo.param;
                              return std::string (toString (c.format)) + "_" + std::to_string (c.blockSize) + "_"
                                   + (c.numChannels == 1 ? "mono" : "stereo")
                                   + (c.keyChannels > 0 ? "_key" + std::to_string (c.keyChannels) : "");
                          });

} // namespace
} // namespace qrw::host
