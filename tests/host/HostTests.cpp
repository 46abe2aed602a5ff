// The built modules, loaded exactly as a host loads them: scanned from their bundles, created
// through JUCE's own VST3 and LV2 hosting, and driven only through the host-side API.

#include "HostedPlugin.h"

#if JUCE_LINUX
 #include "tools/WindowManagerAtoms.h"
#endif

#if JUCE_PLUGINHOST_LV2
 #include "BuiltModules.h"
 #include "Lv2Description.h"
#endif

#include <gtest/gtest.h>

#include <array>

namespace qrw::host
{
namespace
{

/** A parameter as the host lists it: its name, and its text at the two ends and by default.
    A VST3 host shows the plug-in's own texts; an LV2 host shows the plain port values, with the
    names of the steps for switches and choices. */
struct ParameterRow
{
    // The order of the rows is the parameter order of the VST3 module, because one test compares
    // the names by index; elsewhere the name is a lookup key and has to match exactly.
    const char* name;
    // In both arrays index 0 is the text at the normalised value 0, index 1 at 1 and index 2 at
    // the default. Threshold reads "-48.0 dB", "0.0 dB", "-18.0 dB" in a VST3 host and "-48", "0",
    // "-18" in an LV2 host.
    std::array<const char*, 3> vst3Texts;
    std::array<const char*, 3> lv2Texts;

    // Lets SCOPED_TRACE take a whole row, so that a failure inside the loop names its parameter.
    friend std::ostream& operator<< (std::ostream& os, const ParameterRow& row) { return os << row.name; }
};

// The number of rows, 18, is also the expected parameter count. A parameter added to the processor
// needs a row here at its own position, before Bypass, or the count and order tests fail.
const ParameterRow parameterTable[] = {
    { "Threshold", { "-48.0 dB", "0.0 dB", "-18.0 dB" }, { "-48", "0", "-18" } },
    { "Ratio", { "1.0:1", "20.0:1", "3.0:1" }, { "1", "20", "3" } },
    { "Attack", { "1.0 ms", "100 ms", "10 ms" }, { "1", "100", "10" } },
    { "Release", { "20 ms", "1500 ms", "150 ms" }, { "20", "1500", "150" } },
    { "Knee", { "0.0 dB", "18.0 dB", "6.0 dB" }, { "0", "18", "6" } },
    { "Make-up", { "0.0 dB", "24.0 dB", "0.0 dB" }, { "0", "24", "0" } },
    { "Auto make-up", { "Off", "On", "On" }, { "Off", "On", "On" } },
    { "Mix", { "0 %", "100 %", "100 %" }, { "0", "100", "100" } },
    { "Side-chain HPF", { "Off", "300 Hz", "Off" }, { "0", "300", "0" } },
    { "Colour", { "Clean", "Tape", "Clean" }, { "Clean", "Tape", "Clean" } },
    { "Output", { "-12.0 dB", "12.0 dB", "0.0 dB" }, { "-12", "12", "0" } },
    { "External side-chain", { "Off", "On", "Off" }, { "Off", "On", "Off" } },
    { "Side-chain listen", { "Off", "On", "Off" }, { "Off", "On", "Off" } },
    { "Stereo link", { "0 %", "100 %", "100 %" }, { "0", "100", "100" } },
    { "Channels", { "Stereo", "Mid-Side", "Stereo" }, { "Stereo", "Mid-Side", "Stereo" } },
    { "Detector", { "Peak", "RMS", "Peak" }, { "Peak", "RMS", "Peak" } },
    { "Lookahead", { "0.0 ms", "10 ms", "0.0 ms" }, { "0", "10", "0" } },
    { "Bypass", { "Off", "On", "Off" }, { "Off", "On", "Off" } }, // added by the format's client
};

// Builds a request with two input buses and one output bus, in the bus order the instance uses:
// main input first, key second.
juce::AudioProcessor::BusesLayout layout (juce::AudioChannelSet in, juce::AudioChannelSet out)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (in);
    // JUCE refuses a layout whose number of buses differs from the instance's, so the unused bus
    // is listed as disabled and not left out.
    result.inputBuses.add (juce::AudioChannelSet::disabled()); // the side-chain key
    result.outputBuses.add (out);
    return result;
}

//==============================================================================
class EveryFormat : public ::testing::TestWithParam<Format>
{
protected:
    // Takes the format from the test's parameter. The result is null when the scan finds nothing
    // or the module can't be created, so each test asserts on it before using it.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        return PluginHost::get().load (GetParam(), sampleRate, blockSize);
    }
};

TEST_P (EveryFormat, ScanFindsOneEffectByTheVendor)
{
    const auto found = PluginHost::get().scan (GetParam());
    // The count is asserted before the element is read, and it has to be exactly one because
    // PluginHost::load takes the first description found.
    ASSERT_EQ (found.size(), 1);

    const auto& description = *found[0];
    EXPECT_EQ (description.name, "QRW Compressor");
    EXPECT_EQ (description.manufacturerName, "Quarnwell");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, toString (GetParam()));
}

TEST_P (EveryFormat, ListsTheParametersAndTheClientsBypass)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    // The loop below looks parameters up by name and would not notice an extra one; this count
    // does.
    EXPECT_EQ (instance->getParameters().size(), (int) std::size (parameterTable)) << "no program-change parameter";

    for (const auto& row : parameterTable)
    {
        SCOPED_TRACE (row);
        auto* parameter = findParameter (*instance, row.name);
        ASSERT_NE (parameter, nullptr);

        const auto& texts = GetParam() == Format::vst3 ? row.vst3Texts : row.lv2Texts;
        // getText works on normalised values, so 0 and 1 are the ends of the range whatever its
        // unit. The 100 is the longest text accepted, well above the texts in the table.
        EXPECT_EQ (parameter->getText (0.0f, 100), texts[0]);
        EXPECT_EQ (parameter->getText (1.0f, 100), texts[1]);
        EXPECT_EQ (parameter->getText (parameter->getDefaultValue(), 100), texts[2]);
        // No value has been set on this instance, so its current text must already be the default
        // one.
        EXPECT_EQ (parameter->getCurrentValueAsText(), texts[2]);
    }
}

TEST_P (EveryFormat, LatencyIsTheColourStagesAtEveryRateAndBlockSize)
{
    // Rate and block size change together, so a latency that depended on either would differ in at
    // least one of the three runs. The first element spells out std::pair to fix the type of the
    // braced ones after it.
    for (const auto& [sampleRate, blockSize] : { std::pair { 44100.0, 512 }, { 48000.0, 64 }, { 96000.0, 2048 } })
    {
        SCOPED_TRACE (juce::String (sampleRate) + " Hz, " + juce::String (blockSize));
        const auto instance = load (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);

        instance->prepareToPlay (sampleRate, blockSize);

        // A VST3 host learns the latency when it prepares the plug-in; an LV2 host reads the
        // plug-in's latency port after each run.
        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (instance->getLatencySamples(), colourStageLatency);
        }

        // One block is enough for the check after it: it gives the LV2 host the run it needs to
        // read the port, even with 64 samples.
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        juce::MidiBuffer midi;
        instance->processBlock (silence, midi);

        EXPECT_EQ (instance->getLatencySamples(), colourStageLatency);
        EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
        instance->releaseResources();
    }
}

struct AudioCase
{
    int blockSize;
    // Every setting is written twice: name and text go to the hosted instance, id and number to
    // the render tool's command line. The two must mean the same value, as "Warm" and 1 do for the
    // colour.
    std::vector<Setting> settings;
};

// Sends one signal down two paths, through the hosted module and through the render tool in a
// process of its own, and demands equal samples. Both paths get the same settings and the same
// block size, since either could change the result.
TEST_P (EveryFormat, RendersTheSameSamplesAsTheProcessorInProcess)
{
    constexpr auto sampleRate = 48000.0;

    // The first case runs on the defaults alone. At 512 samples the one-second input ends inside a
    // block (48000 / 512 = 93.75), while 64 and 480 divide it evenly.
    const AudioCase cases[] = {
        { 512, {} },
        { 64, { { "Threshold", "-30", "cp_threshold", "-30" }, { "Knee", "3", "cp_knee", "3" },
                { "Colour", "Warm", "cp_color", "1" }, { "Mix", "70", "cp_mix", "70" },
                { "Side-chain HPF", "120", "cp_sidechain", "120" }, { "Output", "-2", "cp_output", "-2" } } },
        { 480, { { "Threshold", "-36", "cp_threshold", "-36" }, { "Ratio", "8", "cp_ratio", "8" },
                 { "Attack", "2", "cp_attack", "2" }, { "Release", "400", "cp_release", "400" },
                 { "Colour", "Tape", "cp_color", "2" }, { "Make-up", "4", "cp_makeup", "4" },
                 { "Auto make-up", "Off", "cp_auto", "0" } } },
    };

    const auto input = makeTestSignal (2, 48000, sampleRate);

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("block size " + juce::String (c.blockSize));
        const auto instance = load (sampleRate, c.blockSize);
        ASSERT_NE (instance, nullptr);

        juce::StringArray pluginSettings;
        // Holds just the settings the hosted instance received, so that the render tool gets no
        // others. In the second case that is all six for VST3, but four for LV2, where mix and
        // output are left out on both sides.
        std::vector<Setting> applied;

        for (const auto& setting : c.settings)
        {
            // An LV2 host delivers control values with the first run, after the client has
            // prepared the processor, so the two ramped parameters would glide there from their
            // defaults: they are compared through VST3 only.
            if (GetParam() == Format::lv2 && (setting.id == "cp_mix" || setting.id == "cp_output"))
                continue;

            applied.push_back (setting);
            setParameterText (*instance, setting.name, setting.text);
            pluginSettings.add (setting.name + "=" + setting.text);
        }

        // Comes after the settings, so that the processor is prepared with the ramped values
        // already in place; otherwise they would glide from their defaults and the first samples
        // would differ.
        instance->prepareToPlay (sampleRate, c.blockSize);

        const auto hosted = renderHosted (*instance, input, c.blockSize);
        const auto reference = renderInProcess (input, sampleRate, c.blockSize, applied);

        // A failed render comes back as an empty buffer. Stopping here keeps that apart from a
        // real difference in sound, which firstDifference would also report as index 0.
        ASSERT_EQ (reference.getNumSamples(), input.getNumSamples()) << "qrw-render failed";
        // -1 stands for no difference at all: the samples are compared for exact equality, with no
        // tolerance.
        EXPECT_EQ (firstDifference (hosted, reference), -1) << pluginSettings.joinIntoString (" ");
        // Two silent renders would also be equal, so the output must reach an audible level for
        // the comparison to count.
        EXPECT_GT (hosted.getMagnitude (0, hosted.getNumSamples()), 0.1f);
    }
}

// Runs the suite once for each format this build hosts. The format's text becomes the end of the
// test name, as in Modules/EveryFormat.ListsTheParametersAndTheClientsBypass/VST3, so it may hold
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P (Modules, EveryFormat, ::testing::ValuesIn (hostedFormats()),
                          [] (const auto& paramInfo) { return std::string (toString (paramInfo.param)); });

//==============================================================================
class Vst3Module : public ::testing::Test
{
protected:
    // Fixes the format to VST3, for checks whose expected values hold for that format alone. As in
    // the suite above, null means that loading failed.
    std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate = 48000.0, int blockSize = 512)
    {
        return PluginHost::get().load (Format::vst3, sampleRate, blockSize);
    }
};

TEST_F (Vst3Module, FactoryDescribesTheEffect)
{
    const auto found = PluginHost::get().scan (Format::vst3);
    ASSERT_EQ (found.size(), 1);

    EXPECT_EQ (found[0]->version, "1.0.0");
    // The category is one string that can hold several parts, so each part is looked for on its
    // own, and the whole string is printed when one is absent.
    EXPECT_TRUE (found[0]->category.contains ("Fx")) << found[0]->category;
    EXPECT_TRUE (found[0]->category.contains ("Dynamics")) << found[0]->category;
    EXPECT_EQ (found[0]->numInputChannels, 2);
    EXPECT_EQ (found[0]->numOutputChannels, 2);
}

TEST_F (Vst3Module, ListsTheParametersInTheirOrderWithTheHostsBypassLast)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    const auto& parameters = instance->getParameters();
    // This has to stop the test: the loop indexes the table by parameter position, and more
    // parameters than rows would read past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterTable));

    for (int i = 0; i < parameters.size(); ++i)
        EXPECT_EQ (parameters[i]->getName (100), parameterTable[i].name);

    // Compares pointers, so the last parameter must be the very object the host treats as its
    // bypass, not merely one with that name.
    EXPECT_EQ (parameters.getLast(), instance->getBypassParameter());
}

TEST_F (Vst3Module, PublishesNoProgramList)
{
    // The processor has one program, "Default"; the VST3 client publishes a program list (and a
    // program-change parameter) only for more than one, so the host sees none.
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    EXPECT_EQ (instance->getNumPrograms(), 0);
}

TEST_F (Vst3Module, AcceptsMatchingMonoOrStereoOnly)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);

    using Set = juce::AudioChannelSet;
    // The two accepted requests have equal channel counts on both sides, 1 to 1 and 2 to 2. The
    // two refused ones are the mixed pairs, 1 to 2 and 2 to 1.
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
    EXPECT_FALSE (instance->checkBusesLayoutSupported (layout (Set::stereo(), Set::mono())));
}

TEST_F (Vst3Module, DisabledInputGivesSilence)
{
    // In VST3 a host may switch any bus off; the client then keeps the last accepted layout and
    // feeds the processor silence instead of refusing.
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    // The request itself has to succeed; a refusal would leave the input enabled, and the silence
    // below would then prove nothing.
    ASSERT_TRUE (instance->setBusesLayout (layout (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo())));

    instance->prepareToPlay (48000.0, 512);
    // Starts from a loud signal, so that zeros at the end must have been written by the plug-in.
    auto buffer = makeTestSignal (2, 512, 48000.0);
    juce::MidiBuffer midi;

    // The buffer is processed in place: each block after the first is handed the output of the one
    // before, and the check looks at the fourth.
    for (int block = 0; block < 4; ++block)
        instance->processBlock (buffer, midi);

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST_F (Vst3Module, BypassIsTimeAlignedWithTheProcessedPath)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_NE (instance->getBypassParameter(), nullptr);

    // Bypass is on before the plug-in is prepared, so the render starts bypassed and no
    // switch-over falls inside the compared samples.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    instance->prepareToPlay (48000.0, 512);

    const auto input = makeTestSignal (2, 24000, 48000.0);
    // renderHosted has already cut the reported latency off the front, so its sample 0 is the
    // plug-in's sample number "latency". An input delayed by any other amount would therefore show
    // up as a difference.
    EXPECT_EQ (firstDifference (renderHosted (*instance, input, 512), input), -1)
        << "bypassed output is the input delayed by exactly the reported latency";
}

// Follows one state through four steps: the render tool saves it, a first instance loads it and
// hands it back, a second instance loads that, and the second is asked for its state again.
TEST_F (Vst3Module, StateTakenByTheHostRestoresAFreshInstance)
{
    // A project saved with a factory preset and one knob moved after it.
    const juce::TemporaryFile saved;
    juce::ChildProcess renderer;
    ASSERT_TRUE (renderer.start ({ getRenderTool().getFullPathName(),
                                   "--preset", "Kick: punch", "--set", "cp_ratio=7", "--save-state",
                                   saved.getFile().getFullPathName() }));
    // Waits for at most one minute. The exit code and the saved file mean something only once the
    // process has ended.
    ASSERT_TRUE (renderer.waitForProcessToFinish (60000));
    ASSERT_EQ (renderer.getExitCode(), 0u);

    juce::MemoryBlock componentState;
    ASSERT_TRUE (saved.getFile().loadFileAsData (componentState));

    // The host's own state format wraps the plug-in's component state.
    juce::XmlElement hostState ("VST3PluginState");
    // JUCE's VST3 hosting looks for the component state as base64 text in an element of this name,
    // so the name has to match exactly.
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::MemoryBlock hostBlob;
    juce::AudioProcessor::copyXmlToBinary (hostState, hostBlob);

    const auto first = load();
    ASSERT_NE (first, nullptr);
    first->setStateInformation (hostBlob.getData(), (int) hostBlob.getSize());
    // 7.0:1 comes from the knob moved after the preset. The attack of 25 ms can only come from the
    // preset, as the default is 10 ms. Together they show that both parts were saved.
    EXPECT_EQ (findParameter (*first, "Ratio")->getCurrentValueAsText(), "7.0:1");
    EXPECT_EQ (findParameter (*first, "Attack")->getCurrentValueAsText(), "25 ms");

    juce::MemoryBlock taken;
    first->getStateInformation (taken);

    const auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (taken.getData(), (int) taken.getSize());

    for (int i = 0; i < first->getParameters().size(); ++i)
        EXPECT_EQ (second->getParameters()[i]->getCurrentValueAsText(), first->getParameters()[i]->getCurrentValueAsText())
            << first->getParameters()[i]->getName (100);

    // The preset's name travels inside the plug-in's own part of the state.
    juce::MemoryBlock again;
    // Taken from the second instance, not the first, so the name must have survived being restored
    // and then saved once more.
    second->getStateInformation (again);
    const auto outer = juce::AudioProcessor::getXmlFromBinary (again.getData(), (int) again.getSize());
    ASSERT_NE (outer, nullptr);
    ASSERT_NE (outer->getChildByName ("IComponent"), nullptr);

    juce::MemoryBlock inner;
    // The state has two layers: the host's XML holds base64 text, and that text decodes to the
    // plug-in's own XML in JUCE's binary form.
    ASSERT_TRUE (inner.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText()));
    const auto pluginState = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
    ASSERT_NE (pluginState, nullptr);
    EXPECT_EQ (pluginState->getStringAttribute ("preset"), "Kick: punch");
}

/** The host's VST3 state around the plug-in's own state block, and the plug-in's state inside one. */
juce::MemoryBlock wrapInHostState (const juce::XmlElement& pluginState)
{
    juce::MemoryBlock componentState, hostBlob;
    juce::AudioProcessor::copyXmlToBinary (pluginState, componentState);
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());
    juce::AudioProcessor::copyXmlToBinary (hostState, hostBlob);
    return hostBlob;
}

// Undoes wrapInHostState layer by layer. The result is null when the host's XML or its IComponent
// element is absent, or when the decoded bytes hold no XML, so callers assert on it before reading
// attributes.
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostBlob)
{
    const auto outer = juce::AudioProcessor::getXmlFromBinary (hostBlob.getData(), (int) hostBlob.getSize());

    if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
        return {};

    juce::MemoryBlock inner;
    inner.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText());
    return juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
}

// The two thresholds differ, -27 for the slot that plays and -33 for the one that waits, so that a
// swap or a copy between the slots can't go unnoticed on the way through two instances.
TEST_F (Vst3Module, BothABSlotsAndTheActiveOneSurviveTheHostsState)
{
    // B is active and plays (threshold -27); A waits in the comparison with its own threshold.
    const auto project = juce::parseXML (R"(<QRWCompressor preset="Vocal: gentle">
        <PARAM id="cp_threshold" value="-27"/>
        <AB active="B"><QRWPreset formatVersion="1" name="Kick: punch"><PARAM id="cp_threshold" value="-33 dB"/></QRWPreset></AB>
        </QRWCompressor>)");
    ASSERT_NE (project, nullptr);

    const auto first = load();
    ASSERT_NE (first, nullptr);
    const auto blob = wrapInHostState (*project);
    first->setStateInformation (blob.getData(), (int) blob.getSize());
    // The plain PARAM values belong to the slot that plays, here B. A reading of -33.0 dB would
    // mean that the waiting slot had been loaded instead.
    EXPECT_EQ (findParameter (*first, "Threshold")->getCurrentValueAsText(), "-27.0 dB");

    juce::MemoryBlock taken;
    first->getStateInformation (taken);
    const auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (taken.getData(), (int) taken.getSize());

    juce::MemoryBlock again;
    second->getStateInformation (again);
    const auto state = pluginStateIn (again);
    ASSERT_NE (state, nullptr);

    const auto* comparison = state->getChildByName ("AB");
    ASSERT_NE (comparison, nullptr);
    EXPECT_EQ (comparison->getStringAttribute ("active"), "B");
    // The AB element stores just the slot that isn't active. With B active, its QRWPreset child is
    // therefore A.
    const auto* slotA = comparison->getChildByName ("QRWPreset");
    ASSERT_NE (slotA, nullptr);
    EXPECT_EQ (slotA->getStringAttribute ("name"), "Kick: punch");
    // A stored slot keeps its values as preset text with the unit, "-33 dB", whereas the live
    // parameters are stored as plain numbers.
    EXPECT_EQ (slotA->getChildByAttribute ("id", "cp_threshold")->getStringAttribute ("value"), "-33 dB");
    EXPECT_EQ (findParameter (*second, "Threshold")->getCurrentValueAsText(), "-27.0 dB");
}

// The project has no AB element at all. The plug-in must then start with A active and the waiting
// slot B filled with the same name and values, so that a first switch to B changes nothing.
TEST_F (Vst3Module, AProjectFromBeforeTheComparisonOpensWithBEqualToA)
{
    const auto project = juce::parseXML (R"(<QRWCompressor preset="Kick: punch"><PARAM id="cp_threshold" value="-21.5"/></QRWCompressor>)");
    ASSERT_NE (project, nullptr);

    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    const auto blob = wrapInHostState (*project);
    instance->setStateInformation (blob.getData(), (int) blob.getSize());

    juce::MemoryBlock taken;
    instance->getStateInformation (taken);
    const auto state = pluginStateIn (taken);
    ASSERT_NE (state, nullptr);
    ASSERT_NE (state->getChildByName ("AB"), nullptr);
    EXPECT_EQ (state->getChildByName ("AB")->getStringAttribute ("active"), "A");

    const auto* slotB = state->getChildByName ("AB")->getChildByName ("QRWPreset");
    ASSERT_NE (slotB, nullptr);
    EXPECT_EQ (slotB->getStringAttribute ("name"), "Kick: punch");
    // The number went in as plain -21.5 and comes out as "-21.5 dB", since slot B is written in
    // the preset's text form.
    EXPECT_EQ (slotB->getChildByAttribute ("id", "cp_threshold")->getStringAttribute ("value"), "-21.5 dB");
}

TEST_F (Vst3Module, CreatesItsEditorAt100Percent)
{
    const auto instance = load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // The caller owns the editor and has to delete it before the instance it belongs to.
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 900);
    EXPECT_EQ (editor->getHeight(), 470);

    // Deleted by hand, ahead of the end of the scope, so that the next line can check that the
    // instance has let go of it.
    editor.reset();
    EXPECT_EQ (instance->getActiveEditor(), nullptr);
}

#if JUCE_LINUX
/** The VST3 editor in a window on the X display, resized as a host resizes it: the host asks the
    plug-in's view whether it can resize and which size it accepts, then sets that size. ctest runs
    these under xvfb-run; without a display they are skipped. */
class Vst3EditorOnTheDisplay : public Vst3Module
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display: ctest runs this under xvfb-run";

        cp::tools::internWindowManagerAtoms();

        // The instance is created before its editor and outlives it; the fixture keeps both for
        // the length of a test.
        instance = load();
        ASSERT_NE (instance, nullptr);
        editor.reset (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // Gives the editor a native window of its own. The style flags are 0, so it asks for no
        // title bar or frame that could take part in the sizing.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        // The editor goes first because it refers to the processor. This also runs after a skipped
        // SetUp, where both pointers are still null and resetting them does nothing.
        editor.reset();
        instance.reset();
    }

    /** The size the plug-in keeps in its own part of the host's state, as a scale of 900 x 470. */
    double getKeptScale()
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        const auto outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

        // Every failure ends in 0.0, as does a state with no editorScale attribute. No real size
        // has that scale, so a comparison with an expected one fails.
        if (outer == nullptr || outer->getChildByName ("IComponent") == nullptr)
            return 0.0;

        juce::MemoryBlock inner;
        inner.fromBase64Encoding (outer->getChildByName ("IComponent")->getAllSubText());
        const auto pluginState = juce::AudioProcessor::getXmlFromBinary (inner.getData(), (int) inner.getSize());
        return pluginState != nullptr ? pluginState->getDoubleAttribute ("editorScale") : 0.0;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Vst3EditorOnTheDisplay, GetsTheSizeTheHostAsksForInTheDesignsAspect)
{
    // A rectangle built from a width and a height starts at 0, 0, so the position is compared
    // along with the size.
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (900, 470));

    // One and a half times the design on both sides: 900 x 1.5 = 1350 and 470 x 1.5 = 705. The
    // request already has the right aspect and must be taken unchanged.
    editor->setSize (1350, 705);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1350, 705));
    EXPECT_DOUBLE_EQ (getKeptScale(), 1.5) << "the plug-in keeps the size in its state";
}

TEST_F (Vst3EditorOnTheDisplay, KeepsTheAspectForAWrongAspectRequest)
{
    struct Request
    {
        int width, height;
    };

    // The first two requests are too tall for their width, the third is too wide for its height,
    // and the last is beyond the largest size on both sides.
    for (const auto request : { Request { 1350, 900 }, Request { 1000, 800 }, Request { 1600, 600 }, Request { 3000, 3000 } })
    {
        editor->setSize (request.width, request.height);

        const auto width = editor->getWidth(), height = editor->getHeight();
        // One pixel of tolerance covers rounding to whole pixels: a width of 1000 would need a
        // height of 522.2.
        EXPECT_NEAR (height, width * 470.0 / 900.0, 1.0) << request.width << " x " << request.height << " gave " << width << " x " << height;
        // The accepted widths run from 675 to 1800, which is 0.75 to 2 times the design's 900.
        EXPECT_TRUE (juce::isPositiveAndNotGreaterThan (width, 1800) && width >= 675) << width;
    }

    // Pins down one exact answer: the width is kept and the height of 900 is cut to the 705 that
    // fits it.
    editor->setSize (1350, 900);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1350, 705));
}
#endif

//==============================================================================
#if JUCE_PLUGINHOST_LV2
TEST (Lv2Module, OffersTheDefaultProgramAsItsPreset)
{
    const auto instance = PluginHost::get().load (Format::lv2, 48000.0, 512);
    ASSERT_NE (instance, nullptr);

    // Differs from the VST3 module, where the same single program stays hidden and the host counts
    // none.
    EXPECT_EQ (instance->getNumPrograms(), 1);
    EXPECT_EQ (instance->getProgramName (0), "Default");
}

TEST (Lv2Module, OffersItsHostAResizableUi)
{
    const auto uiDescription = juce::File (built::lv2Folder).getChildFile ("QRW Compressor.lv2").getChildFile ("ui.ttl");
    ASSERT_TRUE (uiDescription.existsAsFile()) << uiDescription.getFullPathName();

    // The features the UI can use when the host offers them: resizing, not the refusal of it.
    const auto text = uiDescription.loadFileAsString();
    // Cuts out the text from the first lv2:optionalFeature up to the next semicolon, which ends
    // that list in Turtle. A feature named elsewhere in the file, for instance as a required one,
    // therefore doesn't count.
    const auto optional = text.fromFirstOccurrenceOf ("lv2:optionalFeature", false, false).upToFirstOccurrenceOf (";", false, false);
    EXPECT_TRUE (optional.contains ("ui:resize")) << optional;
    EXPECT_FALSE (optional.contains ("ui:noUserResize")) << optional;
}

TEST (Lv2Module, IsFiledAsTheVst3IsByTheSameNameAndVendor)
{
    const auto lv2 = PluginHost::get().scan (Format::lv2);
    const auto vst3 = PluginHost::get().scan (Format::vst3);
    // Both sizes are asserted before the first elements are compared below.
    ASSERT_EQ (lv2.size(), 1);
    ASSERT_EQ (vst3.size(), 1);

    EXPECT_EQ (lv2[0]->name, vst3[0]->name);
    EXPECT_EQ (lv2[0]->manufacturerName, vst3[0]->manufacturerName);

    // JUCE's LV2 hosting files a plug-in under its class's label, its VST3 hosting under the
    // module's categories.
    EXPECT_EQ (lv2[0]->category, "Compressor Plugin");
    EXPECT_EQ (vst3[0]->category, "Fx|Dynamics");
}

/** The plug-in's identity in its description: only with the LV2 vocabularies do its classes have
    names, and only with DOAP's could a class be taken for the plug-in's by mistake. */
class Lv2Identity : public Lv2Description
{
protected:
    void SetUp() override
    {
        // The base has to run first, since the check below reads the flag it leaves behind. A
        // fatal failure there returns only from the base's own SetUp, so it is tested for here to
        // keep a failure from being followed by a skip.
        Lv2Description::SetUp();

        if (! HasFatalFailure() && ! hasVocabularies)
            GTEST_SKIP() << "no LV2 vocabularies in /usr/lib/lv2 (lv2-dev)";
    }
};

TEST_F (Lv2Identity, IsACompressorPlugin)
{
    const auto* pluginClass = lilv_plugin_get_class (plugin);
    ASSERT_NE (pluginClass, nullptr);

    EXPECT_STREQ (lilv_node_as_string (lilv_plugin_class_get_label (pluginClass)), "Compressor Plugin");
    // The parent class is checked as well as the label: a class that merely had the right label
    // would not sit under the dynamics plug-ins.
    EXPECT_STREQ (lilv_node_as_uri (lilv_plugin_class_get_parent_uri (pluginClass)), LV2_CORE__DynamicsPlugin);
}

TEST_F (Lv2Identity, NamesItsMakerWithoutTakingTheFileForAnAddress)
{
    EXPECT_EQ (text (Node { lilv_plugin_get_author_name (plugin) }), "Quarnwell");
    EXPECT_EQ (text (Node { lilv_plugin_get_author_homepage (plugin) }), "https://www.quarnwell.com");

    // Makes a string of its own, because the temporary Node is gone at the end of this statement
    // and the text is used twice below.
    const juce::String email (text (Node { lilv_plugin_get_author_email (plugin) }));
    // Having no e-mail is accepted, and so is a mailto URI. Anything else fails, such as the
    // description file's own URI.
    EXPECT_TRUE (email.isEmpty() || email.startsWith ("mailto:")) << email;
}

TEST_F (Lv2Identity, CarriesTheVersionTheVst3Reports)
{
    const auto vst3 = PluginHost::get().scan (Format::vst3);
    ASSERT_EQ (vst3.size(), 1);
    const auto version = juce::StringArray::fromTokens (vst3[0]->version, ".", "");
    // Exactly three parts are needed before they are indexed: "1.0.0" gives "1", "0" and "0".
    ASSERT_EQ (version.size(), 3) << vst3[0]->version;

    // LV2 carries the last two numbers: a new major version is a new plug-in, with a URI of its own.
    const Node pluginUri { uri (built::lv2Uri) };
    EXPECT_EQ (juce::String (text (value (pluginUri.get(), LV2_CORE__minorVersion))), version[1]);
    EXPECT_EQ (juce::String (text (value (pluginUri.get(), LV2_CORE__microVersion))), version[2]);

    // The release, where DOAP keeps it: on the project the plug-in belongs to.
    const Node project { lilv_plugin_get_project (plugin) };
    ASSERT_NE (project, nullptr);
    // The revision is two steps away from the project: the project points to a release, and the
    // release holds the full version text, which must equal all three numbers of the VST3's.
    const auto release = value (project.get(), "http://usefulinc.com/ns/doap#release");
    ASSERT_NE (release, nullptr);
    EXPECT_EQ (juce::String (text (value (release.get(), "http://usefulinc.com/ns/doap#revision"))), vst3[0]->version);
}
#endif

} // namespace
} // namespace qrw::host
