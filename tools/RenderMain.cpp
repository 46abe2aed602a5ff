// qrw-render: renders a WAV file (or a built-in drum loop) through the processor, offline.

#include "tools/DemoSignal.h"
#include "tools/OfflineRender.h"
#include "tools/ParameterSettings.h"
#include "tools/PresetChoice.h"
#include "tools/ProgressBar.h"
#include "tools/RenderOptions.h"
#include "tools/StateFiles.h"
#include "tools/WavFiles.h"

#include <clocale>
#include <cmath>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>

namespace cp::render
{

namespace
{
/** Inputs longer than this get a progress bar. */
constexpr double progressBarSeconds = 30.0;

/** The signal to render and its format. */
struct RenderInput
{
    std::unique_ptr<juce::AudioSource> source;
    std::unique_ptr<juce::AudioSource> key;
    RenderFormat format;
};

/** Adds the side-chain key, if one was given: a mono or stereo WAV at the input's rate. */
RenderInput withKey (RenderInput input, const RenderOptions& options)
{
    if (options.sidechain == juce::File())
        return input;

    auto reader = openWavInput (options.sidechain, "side-chain key");

    if (reader->sampleRate != input.format.sampleRate)
        throw std::runtime_error (("side-chain key '" + options.sidechain.getFullPathName() + "' is at "
                                   + juce::String (reader->sampleRate) + " Hz but the input is at "
                                   + juce::String (input.format.sampleRate) + " Hz").toStdString());

    input.format.keyChannels = (int) reader->numChannels;
    input.format.keySamples = reader->lengthInSamples;
    input.key = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    return input;
}

RenderInput openInput (const RenderOptions& options)
{
    if (options.demo)
    {
        auto demo = makeDemoSignal();
        return withKey ({ std::make_unique<juce::MemoryAudioSource> (demo, true), nullptr,
                          { demoSampleRate, demo.getNumChannels(), demo.getNumSamples(), options.blockSize } },
                        options);
    }

    if (isSameFile (options.input, options.output))
        throw UsageError ("OUTPUT.wav is the input file '" + options.input.getFullPathName()
                              + "'; choose another output path",
                          UsageError::Hint::none);

    auto reader = openWavInput (options.input);
    const RenderFormat format { reader->sampleRate, (int) reader->numChannels, reader->lengthInSamples, options.blockSize };
    return withKey ({ std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true), nullptr, format }, options);
}

/** A level in dB with one decimal place, or -inf. */
juce::String formatDecibels (double decibels)
{
    if (! std::isfinite (decibels))
        return "-inf";

    return juce::String (std::round (decibels * 10.0) / 10.0 + 0.0, 1); // + 0.0 turns -0.0 into 0.0
}

juce::String formatPeak (float peak)
{
    const auto decibels = peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -HUGE_VAL;
    return formatDecibels (decibels) + " dBFS";
}

void printSummary (const juce::File& output, const juce::String& presetName, const RenderResult& result, double sampleRate)
{
    const auto row = [] (const char* label, const juce::String& value)
    {
        std::cout << std::left << std::setw (20) << label << value << '\n';
    };

    const auto latencyMs = 1000.0 * result.latencySamples / sampleRate;

    row ("output", output.getFullPathName());
    row ("preset", presetName);
    row ("input peak", formatPeak (result.inputPeak));
    row ("output peak", formatPeak (result.outputPeak));
    row ("max gain reduction", formatDecibels (result.maxGainReductionDb) + " dB");
    row ("latency", juce::String (result.latencySamples) + " samples (" + juce::String (latencyMs, 2) + " ms)");
}

void printHelp()
{
    const Processor processor;
    std::cout << optionsHelp() << "\nParameters for --set (VALUE in the parameter's own units):\n"
              << describeParameters (processor.apvts);
}

/** Sets the processor up as asked: saved state, then preset, then single parameters. */
void configure (Processor& processor, const RenderOptions& options)
{
    if (options.loadState != juce::File())
        loadState (processor, options.loadState);

    if (options.preset.isNotEmpty())
        applyPresetChoice (processor, options.preset, PresetLibrary());

    applyParameterSettings (processor.apvts, options.settings);

    if (options.saveState != juce::File())
        saveState (processor, options.saveState);

    if (options.savePreset != juce::File())
        savePresetFile (processor, options.savePreset);
}

void render (const RenderOptions& options)
{
    Processor processor;
    configure (processor, options);

    if (options.output == juce::File())
    {
        for (const auto& saved : { options.saveState, options.savePreset })
            if (saved != juce::File())
                std::cout << (saved == options.saveState ? "state" : "preset") << " saved to " << saved.getFullPathName()
                          << " (preset " << processor.getCurrentPresetName() << ")\n";
        return;
    }

    const auto input = openInput (options);
    const auto& format = input.format;
    WavOutput output (options.output, format.sampleRate, format.numChannels);

    std::optional<ProgressBar> progressBar;

    if ((double) format.numSamples > progressBarSeconds * format.sampleRate)
        progressBar.emplace (std::cerr);

    const auto result = renderOffline (processor, *input.source, format, output.getWriter(), [&] (double fraction)
    {
        if (progressBar)
            progressBar->update (fraction);
    }, input.key.get());

    if (progressBar)
        progressBar->finish();

    output.commit (format.numSamples);
    printSummary (options.output, processor.getCurrentPresetName(), result, format.sampleRate);
}
} // namespace

} // namespace cp::render

int main (int argc, char* argv[])
{
    using namespace cp::render;

    // The user's locale, as hosts that take it from the environment run the plug-in: every number
    // read or written here is the same in any locale, and the tests run the tool under a decimal
    // comma to keep it so.
    std::setlocale (LC_ALL, "");

    // The processor's parameter tree needs a message manager, even though nothing dispatches it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    try
    {
        const auto options = parseRenderOptions (juce::StringArray (argv + 1, argc - 1));

        if (options.help)
            printHelp();
        else if (options.version)
            std::cout << "qrw-render " << JucePlugin_VersionString << '\n';
        else if (options.listPresets)
            std::cout << listPresets (cp::Processor(), cp::PresetLibrary());
        else
            render (options);

        return 0;
    }
    catch (const UsageError& error)
    {
        std::cerr << "qrw-render: " << error.what() << (error.showsUsage() ? " (qrw-render --help shows usage)" : "") << '\n';

        return 2;
    }
    catch (const std::exception& error)
    {
        std::cerr << "qrw-render: " << error.what() << '\n';
        return 1;
    }
}
