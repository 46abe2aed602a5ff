// Cost of the signal path at 48 kHz, stereo, 512-sample blocks: the whole processBlock in each
// colour mode, the compressor alone, and the bare 4x oversampler (up and down, no shaping), which
// is the floor that the colour stage cannot go below.

#include "engine/Processor.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A stereo block of noise at about -6 dBFS, so the compressor works. */
juce::AudioBuffer<float> makeNoise()
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::Random random (42);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, 0.5f * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

void reportFrames (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) blockSize,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

void processBlock (benchmark::State& state)
{
    cp::Processor processor;
    auto* colour = processor.apvts.getParameter ("cp_color");
    colour->setValueNotifyingHost (colour->convertTo0to1 ((float) state.range (0)));
    processor.prepareToPlay (sampleRate, blockSize);

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state);
}

void compressorAlone (benchmark::State& state)
{
    cp::Compressor compressor;
    compressor.prepare (sampleRate);
    cp::CompressorSettings settings;
    settings.thresholdDb = -24.0f;
    settings.sidechainHz = 100.0f;

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        compressor.process (buffer.getArrayOfWritePointers(), 2, blockSize, settings);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state);
}

void bareOversampler (benchmark::State& state)
{
    using Oversampling = juce::dsp::Oversampling<float>;
    Oversampling oversampler (2, 2, Oversampling::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing (blockSize);

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        juce::dsp::AudioBlock<float> block (buffer);
        benchmark::DoNotOptimize (oversampler.processSamplesUp (block).getChannelPointer (0));
        oversampler.processSamplesDown (block);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state);
}
} // namespace

BENCHMARK (processBlock)->ArgName ("colour")->Arg (0)->Arg (1)->Arg (2);
BENCHMARK (compressorAlone);
BENCHMARK (bareOversampler);

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
