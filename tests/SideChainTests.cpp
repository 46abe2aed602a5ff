// The side-chain key bus in the processor: routing, listen, and the two switches in the state.

#include "plugin/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace cp
{
namespace
{

constexpr double sampleRateHz = 48000.0;
// 48000 samples make exactly 100 blocks of 480, so process() never has to deal with a shorter last
// block.
constexpr int blockSamples = 480;
constexpr int signalSamples = 48000;

/** Main channels, then key channels, as a host's buffer holds them. */
struct Render
{
    std::vector<std::vector<float>> channels;
    // The index of the first key channel, if there is one.
    int numMain;
};

/** A quiet main signal (a -40 dB sine on each main channel) and a loud key (-6 dB noise). */
Render makeSignals (int numMain, int numKey)
{
    Render render { {}, numMain };

    for (int c = 0; c < numMain; ++c)
        render.channels.push_back (test::sine (0.01f, 440.0, sampleRateHz, signalSamples));

    for (int c = 0; c < numKey; ++c)
        render.channels.push_back (test::noise (0.5f, signalSamples, 7 + c));

    return render;
}

/** Runs the signals through a processor laid out for them, with External and Listen as given. */
Render process (Render render, int numKeyBus, bool external, bool listen = false)
{
    // The signals arrive by value and are overwritten in place, so the caller's input stays intact
    // for comparison. In the result the main channels hold the output.
    Processor processor;
    const auto numMain = render.numMain;
    EXPECT_TRUE (processor.setBusesLayout (Processor::makeLayout (numMain, numKeyBus)));
    // The threshold lies between the -40 dB main signal and the -6 dB key, so only the key can set
    // off compression. Auto make-up is off, so no added gain hides the ducking.
    test::setParameter (processor, "cp_threshold", -30.0f);
    test::setParameter (processor, "cp_ratio", 10.0f);
    test::setParameter (processor, "cp_auto", 0.0f);
    test::setParameter (processor, "cp_sc_external", external ? 1.0f : 0.0f);
    test::setParameter (processor, "cp_sc_listen", listen ? 1.0f : 0.0f);
    processor.prepareToPlay (sampleRateHz, blockSamples);

    const auto numBufferChannels = numMain + numKeyBus;
    juce::MidiBuffer midi;

    for (int start = 0; start < signalSamples; start += blockSamples)
    {
        // Four slots hold the widest case, two main and two key channels. Unused ones stay null
        // and lie outside the channel count given to the buffer.
        float* pointers[4] {};

        for (int c = 0; c < numBufferChannels; ++c)
            pointers[c] = render.channels[(size_t) c].data() + start;

        juce::AudioBuffer<float> buffer (pointers, numBufferChannels, blockSamples);
        processor.processBlock (buffer, midi);
    }

    return render;
}

float tailPeak (const std::vector<float>& samples)
{
    float peak = 0.0f;

    // Only the second half counts, which leaves out the latency and the compressor's first
    // reaction.
    for (size_t i = samples.size() / 2; i < samples.size(); ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

TEST (SideChain, ALoudKeyDucksTheMainSignalOnlyWhileExternalIsOn)
{
    const auto input = makeSignals (2, 2);
    const auto off = process (input, 2, false);
    const auto on = process (input, 2, true);

    // The -40 dB sine is under the threshold: untouched while the detector hears it.
    EXPECT_NEAR (tailPeak (off.channels[0]), 0.01f, 0.001f);
    // A factor of 0.25 is about -12 dB.
    EXPECT_LT (tailPeak (on.channels[0]), 0.01f * 0.25f) << "at least 12 dB of ducking";
}

TEST (SideChain, ExternalOffIsBitIdenticalToNoKeyBus)
{
    const auto input = makeSignals (2, 2);
    const auto withKeyBus = process (input, 2, false);
    auto withoutKeyBus = input;
    // Without a key bus the buffer holds just the two main channels, so the key signals are
    // dropped.
    withoutKeyBus.channels.resize (2);
    withoutKeyBus = process (withoutKeyBus, 0, false);

    // Exact equality: key samples that are present but not in use may not alter a single bit of
    // the main signal.
    EXPECT_EQ (withKeyBus.channels[0], withoutKeyBus.channels[0]);
    EXPECT_EQ (withKeyBus.channels[1], withoutKeyBus.channels[1]);
}

TEST (SideChain, ExternalWithTheKeyBusOffHearsTheMainInput)
{
    auto loudMain = makeSignals (2, 0);

    for (auto& channel : loudMain.channels)
        for (auto& s : channel)
            s *= 50.0f; // -6 dB: well over the threshold

    // External is on but there is no key to hear, so the detector has to fall back to the main
    // input and give the same output as with External off.
    const auto external = process (loudMain, 0, true);
    const auto internal = process (loudMain, 0, false);

    EXPECT_EQ (external.channels[0], internal.channels[0]);
    EXPECT_LT (tailPeak (external.channels[0]), 0.5f * 0.5f) << "still compressed";
}

TEST (SideChain, ListenPlaysTheKeyDelayedByTheLatency)
{
    Processor reference;
    // process() does not hand out its processor, so the latency comes from another one; that works
    // because the value does not depend on preparation.
    const auto latency = reference.getLatencySamples();

    for (const auto& [numMain, numKey] : { std::pair { 2, 2 }, std::pair { 2, 1 }, std::pair { 1, 1 } })
    {
        const auto input = makeSignals (numMain, numKey);
        const auto output = process (input, numKey, true, true);

        for (int c = 0; c < numMain; ++c)
        {
            // With a mono key the min picks its one channel for both outputs: for 2/1, c = 1 gives
            // index 2 + 0 = 2. With a stereo key each output hears the key channel of its own
            // side.
            const auto& key = input.channels[(size_t) (numMain + std::min (c, numKey - 1))];
            const auto& heard = output.channels[(size_t) c];

            // A step of 97 shares no factor with the block size of 480, so the samples checked
            // fall at varying places within the blocks. Equality is exact: threshold, ratio and
            // gain must not touch the key while it is listened to.
            for (int i = 0; i < signalSamples - latency; i += 97)
                ASSERT_EQ (heard[(size_t) (i + latency)], key[(size_t) i]) << numMain << "/" << numKey << " at " << i;
        }
    }
}

TEST (SideChain, NaNInTheKeyIsSilence)
{
    auto input = makeSignals (2, 1);
    std::fill (input.channels[2].begin(), input.channels[2].end(), std::numeric_limits<float>::quiet_NaN());

    const auto output = process (input, 1, true);

    // The main signal must pass as if the key were silent. A NaN output would fail too: std::max
    // (peak, NaN) keeps peak, so tailPeak would return 0 instead of 0.01.
    EXPECT_NEAR (tailPeak (output.channels[0]), 0.01f, 0.001f);
}

TEST (SideChain, SwitchesAreSavedButNotSetByPresets)
{
    Processor processor;
    test::setParameter (processor, "cp_sc_external", 1.0f);
    test::setParameter (processor, "cp_sc_listen", 1.0f);
    // Applied after the switches are on, so a preset that reset them would show in the two checks
    // below.
    processor.applyPreset (5);

    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_sc_external")->load(), 1.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_sc_listen")->load(), 1.0f);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    // The switches were never turned on in this second processor; the saved block has to do it.
    Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.apvts.getRawParameterValue ("cp_sc_external")->load(), 1.0f);
    EXPECT_EQ (restored.apvts.getRawParameterValue ("cp_sc_listen")->load(), 1.0f);
}

TEST (SideChain, AStateFromBeforeTheSwitchesTurnsThemOff)
{
    // A saved state as the plug-in wrote it before the switches existed: no PARAM for them.
    Processor older;
    // copyState returns a separate tree, so removing children here leaves the older processor as
    // it is.
    auto tree = older.apvts.copyState();

    for (const auto* id : { "cp_sc_external", "cp_sc_listen" })
        tree.removeChild (tree.getChildWithProperty ("id", id), nullptr);

    juce::MemoryBlock saved;
    // Packs the edited tree by hand, since getStateInformation would save the processor's own
    // state with both switches in it.
    older.copyXmlToBinary (*tree.createXml(), saved);

    Processor processor;
    // Both are switched on first, so a 0 after loading can only come from the load itself and not
    // from values that were never touched.
    test::setParameter (processor, "cp_sc_external", 1.0f);
    test::setParameter (processor, "cp_sc_listen", 1.0f);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_sc_external")->load(), 0.0f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_sc_listen")->load(), 0.0f);
}

} // namespace
} // namespace cp
