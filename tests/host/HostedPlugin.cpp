/*
 * Loads the built modules through JUCE's hosting and renders audio through them, next to a
 * reference made by a separate render tool. PluginHost, created on first use and kept until
 * shutdown, finds a module with scan and creates an instance with load. The caller sets
 * parameters, prepares the instance and passes it to renderHosted, while renderInProcess sends the
 * same input to the tool through WAV files. Both return buffers as long as the input, which
 * firstDifference compares sample by sample. Environment variables can replace the built modules
 * and the tool.
 */
#include "HostedPlugin.h"

#include "BuiltModules.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>

namespace juce
{
// The message loop's own dispatch step, defined in juce_events; JUCE only exposes it through the
// modal loops, which this build switches off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qrw::host
{

namespace
{
// Owned here but released through shutdown: left to static destruction, it would outlive main and
// the JUCE initialiser there.
std::unique_ptr<PluginHost> host;

/** The module under test: the one that the environment variable names, or the build's own. */
juce::File moduleLocation (const char* environmentVariable, const char* builtPath)
{
    // A variable that is set but empty counts as not set. The path has to be absolute, as
    // juce::File expects.
    const auto named = juce::SystemStats::getEnvironmentVariable (environmentVariable, {});
    return named.isNotEmpty() ? juce::File (named) : builtFile (builtPath);
}

/** What JUCE's VST3 hosting opens for a bundle: the bundle itself, except on Windows, where
    JUCE 7.0.5 needs the module's DLL inside it. */
juce::File vst3ModuleFile (const juce::File& bundle)
{
#if JUCE_WINDOWS
    // On Windows a bundle X.vst3 gives X.vst3/Contents/x86_64-win/X.vst3: the DLL has the same
    // name as its bundle.
    return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
#else
    return bundle;
#endif
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    // JUCE's file stream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    jassert (stream != nullptr);

    juce::WavAudioFormat wav;
    // With 32 bits JUCE's WAV writer stores floats, so the samples reach the render tool
    // unrounded. An integer format would break the exact comparison.
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) buffer.getNumChannels(), 32, {}, 0));

    if (writer == nullptr)
        return;

    stream.release(); // the writer owns it now
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

} // namespace

juce::File builtFile (const char* path)
{
    // Decodes the path as UTF-8, because building a juce::String straight from a char pointer is
    // meant for ASCII.
    return juce::File (juce::String::fromUTF8 (path));
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    auto stream = file.createInputStream();

    if (stream == nullptr)
        return {};

    juce::WavAudioFormat wav;
    // The true makes JUCE delete the stream if no reader can be made, so giving up ownership here
    // leaks nothing.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

const char* toString (Format format) noexcept
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

std::vector<Format> hostedFormats()
{
#if JUCE_PLUGINHOST_LV2
    return { Format::vst3, Format::lv2 };
#else
    return { Format::vst3 };
#endif
}

//==============================================================================
PluginHost& PluginHost::get()
{
    if (host == nullptr)
        host.reset (new PluginHost());

    return *host;
}

void PluginHost::shutdown()
{
    host.reset();
}

PluginHost::PluginHost()
{
#if JUCE_PLUGINHOST_LV2
    // Loads every bundle in the folder into the LV2 world and lists their plug-ins' URIs; other
    // plug-ins may be installed beside this one, which is found under its permanent URI.
    const auto uris = lv2.searchPathsForPlugins (juce::FileSearchPath (lv2Folder().getFullPathName()), true, false);
    // An empty URI marks the module as not found; scan then looks for nothing and load returns
    // null.
    lv2Uri = uris.contains (built::lv2Uri) ? juce::String (built::lv2Uri) : juce::String();
#endif
}

#if JUCE_PLUGINHOST_LV2
juce::File PluginHost::lv2Folder()
{
    return moduleLocation ("QRW_HOST_LV2", built::lv2Folder);
}
#endif

// In a build without LV2 the parameter is read by the jassert alone, which vanishes in release
// builds; hence the attribute.
juce::AudioPluginFormat& PluginHost::getFormat ([[maybe_unused]] Format format)
{
#if JUCE_PLUGINHOST_LV2
    if (format == Format::lv2)
        return lv2;
#endif

    jassert (format == Format::vst3);
    return vst3;
}

juce::OwnedArray<juce::PluginDescription> PluginHost::scan (Format format)
{
    juce::OwnedArray<juce::PluginDescription> found;
    // The two formats identify a plug-in differently: VST3 by the path of its file, LV2 by its
    // URI.
    const auto identifier = format == Format::vst3
                              ? vst3ModuleFile (moduleLocation ("QRW_HOST_VST3", built::vst3Bundle)).getFullPathName()
                              : lv2Uri;

    if (identifier.isNotEmpty())
        getFormat (format).findAllTypesForFile (found, identifier);

    return found;
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::load (Format format, double sampleRate, int blockSize)
{
    const auto found = scan (format);

    if (found.isEmpty())
        return {};

    juce::String error;
    // Blocks until the instance exists. On failure a debug build stops at the jassert, with the
    // reason in error; a release build returns null.
    auto instance = getFormat (format).createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    jassert (instance != nullptr);
    return instance;
}

//==============================================================================
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}

void setParameterText (juce::AudioProcessor& instance, const juce::String& name, const juce::String& text)
{
    auto* parameter = findParameter (instance, name);
    jassert (parameter != nullptr);
    // The text goes through the parameter's own parser to a normalised value. The name must exist,
    // as the pointer is used without a further test.
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}

juce::AudioProcessor::BusesLayout withMainBuses (const juce::AudioProcessor& instance, juce::AudioChannelSet in,
                                                 juce::AudioChannelSet out, juce::AudioChannelSet key)
{
    // Starts from the current layout, so buses that aren't replaced below keep their setting. The
    // key is applied only if there is a second input bus.
    auto layout = instance.getBusesLayout();

    if (layout.inputBuses.isEmpty())
        layout.inputBuses.add (in);
    else
        layout.inputBuses.getReference (0) = in;

    if (layout.outputBuses.isEmpty())
        layout.outputBuses.add (out);
    else
        layout.outputBuses.getReference (0) = out;

    if (layout.inputBuses.size() > 1)
        layout.inputBuses.getReference (1) = key;

    return layout;
}

juce::AudioBuffer<float> renderHosted (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                       int blockSize, const juce::AudioBuffer<float>* key)
{
    // Silence after the input flushes the latency out. An LV2 host learns the latency only from
    // the plug-in's latency port after a run, so the output is aligned once it has all been made.
    constexpr int flushLength = 4096;

    const auto numChannels = input.getNumChannels();
    const auto length = input.getNumSamples();

    // The host's buffer holds every enabled channel: the main ones, then the key's.
    const auto numKeyChannels = instance.getChannelCountOfBus (true, 1);
    const auto firstKeyChannel = numKeyChannels > 0 ? instance.getChannelIndexInProcessBlockBuffer (true, 1, 0) : 0;
    // JUCE processes in place, so the block must hold the larger of the input and output counts.
    // Stereo with a stereo key has 4 inputs and 2 outputs: 4 channels, with the key starting at
    // channel 2.
    const auto numBufferChannels = juce::jmax (numChannels, instance.getTotalNumInputChannels(),
                                               instance.getTotalNumOutputChannels());

    juce::AudioBuffer<float> raw;
    raw.makeCopyOf (input, true);
    // Keeps the input and clears the added tail. From here raw serves as both source and
    // destination: 48000 samples become 52096, and each stretch is replaced by its output once it
    // has been read.
    raw.setSize (numChannels, length + flushLength, true, true, false);

    juce::AudioBuffer<float> block (numBufferChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < raw.getNumSamples(); start += blockSize)
    {
        // The last block may be shorter: 52096 samples in blocks of 512 make 101 full ones and one
        // of 384.
        const auto numSamples = std::min (blockSize, raw.getNumSamples() - start);
        block.setSize (numBufferChannels, numSamples, false, false, true);
        // Removes the previous block's output, which would otherwise stay in channels that aren't
        // filled below, such as the key's.
        block.clear();

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, raw, c, start, numSamples);

        // A key with fewer channels repeats its last one, so a mono key feeds both sides of a
        // stereo bus. Past the key's end the channels stay silent.
        if (key != nullptr && start < key->getNumSamples())
            for (int k = 0; k < numKeyChannels; ++k)
                block.copyFrom (firstKeyChannel + k, 0, *key, juce::jmin (k, key->getNumChannels() - 1), start,
                                juce::jmin (numSamples, key->getNumSamples() - start));

        instance.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            raw.copyFrom (c, start, block, c, 0, numSamples);
    }

    const auto latency = instance.getLatencySamples();
    // The copy below reads up to latency + length, and raw ends at length + flushLength; a larger
    // latency would run past it.
    jassert (latency <= flushLength);

    juce::AudioBuffer<float> output (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        output.copyFrom (c, 0, raw, c, latency, length);

    return output;
}

juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                          const std::vector<Setting>& settings)
{
    // Both files are deleted when the function returns, so the result is read into memory before
    // that.
    const juce::TemporaryFile in (".wav"), out (".wav");
    writeWav (in.getFile(), input, sampleRate);

    juce::StringArray command { getRenderTool().getFullPathName(), "--block", juce::String (blockSize) };

    for (const auto& setting : settings)
        command.addArray ({ "--set", setting.id + "=" + setting.number });

    command.addArray ({ in.getFile().getFullPathName(), out.getFile().getFullPathName() });

    juce::ChildProcess renderer;

    // Allows two minutes. A failed start, a timeout and a non-zero exit code all give an empty
    // buffer, which the caller can tell by its length.
    if (! renderer.start (command) || ! renderer.waitForProcessToFinish (120000) || renderer.getExitCode() != 0)
        return {};

    return readWav (out.getFile());
}

juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    // The fixed seed gives the same noise on every call, so separate calls with equal arguments
    // return equal signals.
    juce::Random random (42);
    const auto burstLength = (int) (sampleRate * 0.25);

    for (int i = 0; i < numSamples; ++i)
    {
        // Time restarts with each burst, every 12000 samples at 48 kHz, so the level falls from
        // 0.8 to about 0.18 and then jumps back. The sine below runs on i and keeps its phase
        // across bursts.
        const auto t = (double) (i % burstLength) / sampleRate;
        const auto tone = 0.8 * std::exp (-t * 6.0) * std::sin (juce::MathConstants<double>::twoPi * 110.0 * (double) i / sampleRate);

        // The second channel is quieter and gets noise of its own, so swapped or merged channels
        // would show up in a comparison.
        for (int c = 0; c < numChannels; ++c)
            buffer.setSample (c, i, (float) tone * (c == 0 ? 1.0f : 0.7f) + 0.05f * (2.0f * random.nextFloat() - 1.0f));
    }

    return buffer;
}

juce::File getRenderTool()
{
    return moduleLocation ("QRW_HOST_RENDER_TOOL", built::renderTool);
}

void dispatchPendingMessages()
{
    // The true makes the call return at once when the queue is empty, which ends the loop;
    // messages posted by a handler meanwhile are dispatched too.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    // Buffers of different shape count as differing from the first sample on, so 0 can mean either
    // case.
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return 0;

    // Samples form the outer loop, so the result is the earliest difference in any channel, not
    // the first one in channel 0.
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (a.getSample (c, i) != b.getSample (c, i))
                return i;

    return -1;
}

} // namespace qrw::host
