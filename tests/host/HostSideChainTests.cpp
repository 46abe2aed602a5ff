// The side-chain key as a host routes it: the key bus of the built modules, ducking, listening,
// and the two switches in the host's saved state.

#include "HostedPlugin.h"

#include <gtest/gtest.h>

#if JUCE_PLUGINHOST_LV2
 #include "Lv2Description.h"

 #include <set>
 #include <string>
#endif

namespace qrw::host
{
namespace
{

constexpr int sideChainBlockSize = 512;
constexpr int signalSamples = 48000;

/** A quiet sine on the main input (-40 dB) and a loud burst on the key (-6 dB, from 0.25 s). */
juce::AudioBuffer<float> quietMain()
{
    juce::AudioBuffer<float> main (2, signalSamples);

    for (int i = 0; i < signalSamples; ++i)
        for (int c = 0; c < 2; ++c)
            main.setSample (c, i, 0.01f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / sampleRateHz));

    return main;
}

juce::AudioBuffer<float> loudKey()
{
    auto key = makeTestSignal (2, signalSamples, sampleRateHz);
    key.applyGain (0.5f / juce::jmax (1.0e-6f, key.getMagnitude (0, signalSamples)));
    key.clear (0, signalSamples / 4);
    return key;
}

float peakOver (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return buffer.getMagnitude (start, numSamples);
}

class SideChainHost : public ::testing::TestWithParam<Format>
{
protected:
    /** A fresh instance with the key bus on (stereo) or off, compressing hard without make-up. */
    std::unique_ptr<juce::AudioPluginInstance> load (bool keyBusOn, bool external, bool listen = false)
    {
        auto instance = PluginHost::get().load (GetParam(), sampleRateHz, sideChainBlockSize);

        if (instance == nullptr)
            return {};

        const auto stereo = juce::AudioChannelSet::stereo();

        if (! instance->setBusesLayout (withMainBuses (*instance, stereo, stereo,
                                                       keyBusOn ? stereo : juce::AudioChannelSet::disabled())))
            return {};

        setParameterText (*instance, "Threshold", "-30");
        setParameterText (*instance, "Ratio", "10");
        setParameterText (*instance, "Auto make-up", "Off");
        setParameterText (*instance, "External side-chain", external ? "On" : "Off");
        setParameterText (*instance, "Side-chain listen", listen ? "On" : "Off");
        instance->prepareToPlay (sampleRateHz, sideChainBlockSize);
        return instance;
    }
};

TEST_P (SideChainHost, DucksTheMainInputByTheKeyOnlyWhileExternalIsOn)
{
    const auto main = quietMain(), key = loudKey();

    const auto on = load (true, true);
    const auto off = load (true, false);
    ASSERT_TRUE (on != nullptr && off != nullptr);

    const auto ducked = renderHosted (*on, main, sideChainBlockSize, &key);
    const auto untouched = renderHosted (*off, main, sideChainBlockSize, &key);

    // Before the burst both pass the quiet sine; during it only External ducks it.
    EXPECT_NEAR (peakOver (ducked, 2400, 7200), 0.01f, 0.001f);
    EXPECT_NEAR (peakOver (untouched, signalSamples / 2, signalSamples / 2), 0.01f, 0.001f);
    EXPECT_LT (peakOver (ducked, signalSamples / 2, signalSamples / 2), 0.01f * 0.25f) << "at least 12 dB of ducking";

    const auto duckingDb = 20.0 * std::log10 (peakOver (ducked, signalSamples / 2, signalSamples / 2) / peakOver (untouched, signalSamples / 2, signalSamples / 2));
    RecordProperty ("duckingDb", juce::String (duckingDb, 2).toStdString());
}

TEST_P (SideChainHost, ExternalOffIsBitIdenticalToTheKeyBusOff)
{
    const auto main = makeTestSignal (2, signalSamples, sampleRateHz), key = loudKey();

    const auto keyOn = load (true, false);
    ASSERT_NE (keyOn, nullptr);
    const auto withKey = renderHosted (*keyOn, main, sideChainBlockSize, &key);

    if (GetParam() == Format::vst3)
    {
        const auto keyOff = load (false, false);
        ASSERT_NE (keyOff, nullptr);
        EXPECT_EQ (firstDifference (withKey, renderHosted (*keyOff, main, sideChainBlockSize)), -1);
    }

    // LV2 declares its key ports always; a silent key is the same as no key.
    const auto silentKeyInstance = load (true, false);
    ASSERT_NE (silentKeyInstance, nullptr);
    EXPECT_EQ (firstDifference (withKey, renderHosted (*silentKeyInstance, main, sideChainBlockSize)), -1);
}

TEST_P (SideChainHost, ListenPlaysTheKeyDelayedByTheReportedLatency)
{
    const auto main = makeTestSignal (2, signalSamples, sampleRateHz), key = loudKey();
    const auto instance = load (true, true, true);
    ASSERT_NE (instance, nullptr);

    // renderHosted aligns the output by the reported latency, so the heard key lines up exactly.
    EXPECT_EQ (firstDifference (renderHosted (*instance, main, sideChainBlockSize, &key), key), -1);
}

TEST_P (SideChainHost, TheHostsStateKeepsBothSwitches)
{
    // JUCE's LV2 hosting does not hand a restored state's values back to the host: like the
    // suite's other state test, this one is a VST3 case.
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "JUCE's LV2 host does not restore parameter values from a state";

    juce::MemoryBlock saved;

    {
        const auto instance = load (true, true, true);
        ASSERT_NE (instance, nullptr);
        instance->getStateInformation (saved);
    }

    // A fresh instance (both switches off) takes the saved state; with both back on, the output
    // is the key (External: the detector hears it; Listen: the output is what it hears).
    const auto fresh = PluginHost::get().load (GetParam(), sampleRateHz, sideChainBlockSize);
    ASSERT_NE (fresh, nullptr);
    const auto stereo = juce::AudioChannelSet::stereo();
    ASSERT_TRUE (fresh->setBusesLayout (withMainBuses (*fresh, stereo, stereo, stereo)));
    fresh->setStateInformation (saved.getData(), (int) saved.getSize());
    fresh->prepareToPlay (sampleRateHz, sideChainBlockSize);

    const auto main = makeTestSignal (2, signalSamples, sampleRateHz), key = loudKey();
    EXPECT_EQ (firstDifference (renderHosted (*fresh, main, sideChainBlockSize, &key), key), -1);

    for (const auto* name : { "External side-chain", "Side-chain listen" })
    {
        auto* parameter = findParameter (*fresh, name);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getText (parameter->getValue(), 20), juce::String ("On")) << name;
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, SideChainHost, ::testing::ValuesIn (hostedFormats()),
                          [] (const auto& paramInfo) { return std::string (toString (paramInfo.param)); });

TEST (Vst3SideChainBus, IsAnAuxiliaryInputNamedSidechainAndOffByDefault)
{
    const auto instance = PluginHost::get().load (Format::vst3, sampleRateHz, sideChainBlockSize);
    ASSERT_NE (instance, nullptr);
    ASSERT_EQ (instance->getBusCount (true), 2);

    const auto* bus = instance->getBus (true, 1);
    ASSERT_NE (bus, nullptr);
    EXPECT_EQ (bus->getName(), "Sidechain");
    EXPECT_FALSE (bus->isEnabled());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 2);

    for (auto key : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
        for (auto main : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
            EXPECT_TRUE (instance->checkBusesLayoutSupported (withMainBuses (*instance, main, main, key)))
                << main.getDescription() << " with a " << key.getDescription() << " key";
}

//==============================================================================
#if JUCE_PLUGINHOST_LV2
/** The description's ports: which have a property, and their port groups. */
TEST_F (Lv2Description, MarksExactlyTheTwoKeyPortsAsASideChainInTheirGroup)
{
    // Ports 1-2 are the main input, 3-4 the key; hosts offer side-chain routing for isSideChain.
    EXPECT_EQ (portsWithProperty (LV2_CORE_PREFIX "isSideChain"), (std::set<std::string> { "audio_in_3", "audio_in_4" }));

    for (const auto* key : { "audio_in_3", "audio_in_4" })
        EXPECT_EQ (groupNameOf (key), "Sidechain") << key;

    for (const auto* main : { "audio_in_1", "audio_in_2" })
        EXPECT_EQ (groupNameOf (main), "Input") << main;
}
#endif

} // namespace
} // namespace qrw::host
