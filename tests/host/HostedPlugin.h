#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace qrw::host
{

/** The plug-in formats that the suite loads, as a host sees them. */
enum class Format
{
    vst3,
    lv2
};

const char* toString (Format format) noexcept;

/** The formats that this build of the suite hosts: VST3 and LV2 on Linux; VST3 alone on Windows,
    where the plug-in is built without LV2. */
std::vector<Format> hostedFormats();

inline void PrintTo (Format format, std::ostream* os) { *os << toString (format); }

/** A file or bundle of the build, from its path as the build wrote it (UTF-8). */
juce::File builtFile (const char* path);

/** The rate that the tests run the modules at, where they need no other. */
inline constexpr double sampleRateHz = 48000.0;

/** The colour stage's oversampler delays the signal by this much in every mode. */
inline constexpr int colourStageLatency = 61;

/** Owns the hosting formats for the whole run (the LV2 one keeps its plug-in world in it) and
    finds the modules: the build tree's, or installed copies that the environment names
    (QRW_HOST_VST3: the VST3 bundle; QRW_HOST_LV2: the folder that holds the LV2 bundle). */
class PluginHost
{
public:
    static PluginHost& get();
    static void shutdown();

    /** What the host's scan of the built module reports, or nothing with a failure message. */
    juce::OwnedArray<juce::PluginDescription> scan (Format format);

    /** A fresh instance of the module's one effect, prepared-to-be at the given rate and size. */
    std::unique_ptr<juce::AudioPluginInstance> load (Format format, double sampleRate, int blockSize);

#if JUCE_PLUGINHOST_LV2
    /** The folder that holds the LV2 bundle the suite loads. */
    static juce::File lv2Folder();
#endif

private:
    PluginHost();

    juce::AudioPluginFormat& getFormat (Format format);

    juce::VST3PluginFormat vst3;
#if JUCE_PLUGINHOST_LV2
    juce::LV2PluginFormat lv2;
#endif
    juce::String lv2Uri;
};

/** A hosted parameter by the name the host shows. */
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& instance, const juce::String& name);

/** Sets a hosted parameter from the text the user would type, through the module's own parsing. */
void setParameterText (juce::AudioProcessor& instance, const juce::String& name, const juce::String& text);

/** A parameter setting: the hosted parameter's name and the text typed into the host, and the
    plug-in's parameter ID with the number that qrw-render takes for the same value. */
struct Setting
{
    juce::String name;
    juce::String text;
    juce::String id;
    juce::String number;
};

/** The instance's current buses with the main input and output replaced, and the side-chain key
    (the second input bus, where the module has one) set to `key`. */
juce::AudioProcessor::BusesLayout withMainBuses (const juce::AudioProcessor& instance, juce::AudioChannelSet in,
                                                 juce::AudioChannelSet out,
                                                 juce::AudioChannelSet key = juce::AudioChannelSet::disabled());

/** Runs `input` through a hosted instance in blocks of `blockSize`, then enough silence to flush
    the reported latency, and returns the output aligned with the input. The side-chain key, when
    its bus is enabled, hears `key` (or silence). */
juce::AudioBuffer<float> renderHosted (juce::AudioPluginInstance& instance, const juce::AudioBuffer<float>& input,
                                       int blockSize, const juce::AudioBuffer<float>* key = nullptr);

/** The same input through the processor in-process, rendered by qrw-render with the same block
    size and settings (its output is latency-compensated, aligned with the input). */
juce::AudioBuffer<float> renderInProcess (const juce::AudioBuffer<float>& input, double sampleRate, int blockSize,
                                          const std::vector<Setting>& settings);

/** qrw-render, which runs the processor in-process: the build's own, or the one that
    QRW_HOST_RENDER_TOOL names (the aarch64 suite, run under qemu, names the x86-64 build's, which
    gives the same samples and runs as a program of the machine itself). */
juce::File getRenderTool();

/** The samples of a WAV file, or an empty buffer if it cannot be read. */
juce::AudioBuffer<float> readWav (const juce::File& file);

/** A deterministic stereo test signal: a decaying tone burst over noise, loud enough to compress. */
juce::AudioBuffer<float> makeTestSignal (int numChannels, int numSamples, double sampleRate);

/** Delivers every message waiting in the host's queue, as its message loop would: the test
    thread is the message thread. */
void dispatchPendingMessages();

/** Index of the first sample where the buffers differ, or -1 if they are identical. */
int firstDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

} // namespace qrw::host
