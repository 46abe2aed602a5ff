// Cost of the signal path at 48 kHz, 512-sample blocks: the whole processBlock in each colour
// mode on each SIMD path (avx 0: the SSE2 kernels, 1: the AVX ones, where the CPU has them), and
// mono in Warm; the compressor alone, our 4x oversampler alone (up and down, no shaping), and
// JUCE's bare 4x oversampler with the same filters, which the colour stage used to be built on
// and which is the yardstick for its cost. firstBlockOfAFade is the first block after a colour
// switch, in which the old colour fades out beside the new one. processBlockByInput compares, in each colour
// mode, a normal block with one of 1e-30 amplitude (whose filter tails decay into the denormal
// range) and with digital silence: all three should cost the same.

#include "dsp/Oversampler.h"
#include "dsp/SimdPath.h"
#include "plugin/Processor.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>

namespace juce
{
// The message loop's own dispatch step, defined in juce_events; JUCE only exposes it through the
// modal loops, which this build switches off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

/** A block of noise of the given peak; the default, about -6 dBFS, makes the compressor work. */
juce::AudioBuffer<float> makeNoise (float peak = 0.5f, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::Random random (42);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, peak * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

/** Units prepared while it lives take the SSE2 kernels (0) or the AVX ones (1). */
struct ScopedSimdPath
{
    explicit ScopedSimdPath (std::int64_t avx) { cp::forceSimdPath (avx != 0 ? cp::SimdPath::avx : cp::SimdPath::sse2); }
    ~ScopedSimdPath() { cp::forceSimdPath (std::nullopt); }
};

/** Sets parameters to plain values, as a host would. */
void setParameters (cp::Processor& processor, std::initializer_list<std::pair<const char*, float>> values)
{
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }
}

void reportFrames (benchmark::State& state)
{
    state.SetItemsProcessed (state.iterations() * blockSize);
    state.counters["ns_per_frame"] = benchmark::Counter ((double) blockSize,
                                                         benchmark::Counter::kIsIterationInvariantRate
                                                             | benchmark::Counter::kInvert);
}

/** Processes copies of `input` in colour mode `colour`, with the side-chain filter on when asked.
    With keyChannels, the key bus is on (fed from the input's last channels) and External follows. */
void runProcessor (benchmark::State& state, int colour, const juce::AudioBuffer<float>& input, float sidechainHz = 0.0f,
                   int keyChannels = 0, bool external = false, bool graphOpen = false)
{
    cp::Processor processor;
    setParameters (processor, { { "cp_color", (float) colour }, { "cp_sidechain", sidechainHz },
                                { "cp_sc_external", external ? 1.0f : 0.0f } });

    const auto numChannels = input.getNumChannels() - keyChannels;
    processor.setBusesLayout (cp::Processor::makeLayout (numChannels, keyChannels));

    processor.prepareToPlay (sampleRate, blockSize);
    processor.meterFrames.setListening (graphOpen);

    juce::AudioBuffer<float> buffer (input.getNumChannels(), blockSize);
    juce::MidiBuffer midi;
    std::array<cp::MeterFrame, 64> drained;
    int blocks = 0;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));

        // The open editor's timer drains the frames, on its own thread in a host; here every 64
        // blocks, before the queue (a second of frames) could fill. Its share is a few ns a block.
        if (graphOpen && ++blocks % 64 == 0)
            while (processor.meterFrames.pop (drained.data(), (int) drained.size()) > 0)
            {
            }
    }

    reportFrames (state);
}

void processBlock (benchmark::State& state)
{
    const ScopedSimdPath path { state.range (1) };
    runProcessor (state, (int) state.range (0), makeNoise());
}

void processBlockMono (benchmark::State& state)
{
    runProcessor (state, (int) state.range (0), makeNoise (0.5f, 1));
}

/** Warm, with the graph's feed closed (0) or open and drained (1): what an open editor's graph
    adds to the audio thread. */
void processBlockWithGraph (benchmark::State& state)
{
    runProcessor (state, 1, makeNoise(), 0.0f, 0, false, state.range (0) != 0);
}

/** Stereo with a stereo key bus connected (other noise), External off (0) or on (1). */
void processBlockWithKey (benchmark::State& state)
{
    auto mainAndKey = makeNoise (0.5f, 4);
    runProcessor (state, 1, mainAndKey, 0.0f, 2, state.range (0) != 0);
}

/** Input 0 is noise at -6 dBFS, 1 the same noise at 1e-30 (about -600 dBFS), 2 digital silence;
    the side-chain high-pass is on, so every filter of the path runs. */
void processBlockByInput (benchmark::State& state)
{
    const float peaks[] { 0.5f, 1e-30f, 0.0f };
    runProcessor (state, (int) state.range (0), makeNoise (peaks[state.range (1)]), 100.0f);
}

/** Warm, stereo, with the stereo and time settings at their defaults (0), one of them on: link
    50 % (1), Mid-Side (2), RMS (3), lookahead 5 ms (4); or all four (5). */
void processBlockWithStereoAndTime (benchmark::State& state)
{
    const auto feature = state.range (0);
    const auto all = feature == 5;
    cp::Processor processor;
    setParameters (processor, { { "cp_color", 1.0f },
                                { "cp_link", feature == 1 || all ? 50.0f : 100.0f },
                                { "cp_channels", feature == 2 || all ? 1.0f : 0.0f },
                                { "cp_detector", feature == 3 || all ? 1.0f : 0.0f },
                                { "cp_lookahead", feature == 4 || all ? 5.0f : 0.0f } });
    processor.prepareToPlay (sampleRate, blockSize);
    processor.settleLatency();

    const auto input = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        buffer.makeCopyOf (input, true);
        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state);
}

/** Every parameter jumping to the other end of its range, as a host's automation sets them on
    its audio thread (the parameters found beforehand, as a host's wrapper keeps them): the cost of
    their notifications alone, per jump of all of them, with the editor closed (0) or open (1). */
void everyParameterJumps (benchmark::State& state)
{
    cp::Processor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    std::unique_ptr<juce::AudioProcessorEditor> editor (state.range (0) != 0 ? processor.createEditor() : nullptr);
    const auto parameters = processor.getParameters();
    auto top = true;

    std::atomic<bool> done { false };

    // From a thread that is not the message thread, as a host's audio thread, while this one
    // delivers what it posts, as a host's message thread does.
    std::thread audioThread ([&]
    {
        for (auto _ : state)
        {
            for (auto* parameter : parameters)
                parameter->setValueNotifyingHost (top ? 1.0f : 0.0f);

            top = ! top;
        }

        done = true;
    });

    while (! done)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    audioThread.join();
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

void oversamplerAlone (benchmark::State& state)
{
    const ScopedSimdPath path { state.range (0) };
    cp::Oversampler oversampler;
    oversampler.prepare (blockSize);

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (auto _ : state)
    {
        buffer.makeCopyOf (noise, true);
        oversampler.processUp (buffer.getArrayOfReadPointers(), 2, blockSize);
        benchmark::DoNotOptimize (oversampler.getUpsampled (0));
        oversampler.processDown (buffer.getArrayOfWritePointers(), 2, blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    reportFrames (state);
}

/** A second in one colour, then the first block of the fade to another: the cost of that block
    alone, in ns per block. From Warm to Tape and from Tape to Clean, the old colour runs on beside
    the new one (a path of its own); from Clean to Warm, it is the input delayed. */
void firstBlockOfAFade (benchmark::State& state)
{
    cp::Processor processor;
    processor.prepareToPlay (sampleRate, blockSize);

    const auto noise = makeNoise();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        state.PauseTiming();
        setParameters (processor, { { "cp_color", (float) state.range (0) } });

        for (int block = 0; block < (int) sampleRate / blockSize + 1; ++block)
        {
            buffer.makeCopyOf (noise, true);
            processor.processBlock (buffer, midi);
        }

        setParameters (processor, { { "cp_color", (float) state.range (1) } });
        buffer.makeCopyOf (noise, true);
        state.ResumeTiming();

        processor.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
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

BENCHMARK (processBlock)->ArgNames ({ "colour", "avx" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1 } });
BENCHMARK (processBlockMono)->ArgName ("colour")->Arg (1);
BENCHMARK (processBlockWithKey)->ArgName ("external")->Arg (0)->Arg (1);
BENCHMARK (processBlockWithGraph)->ArgName ("graph")->Arg (0)->Arg (1);
BENCHMARK (processBlockByInput)->ArgNames ({ "colour", "input" })->ArgsProduct ({ { 0, 1, 2 }, { 0, 1, 2 } });
BENCHMARK (processBlockWithStereoAndTime)->ArgName ("feature")->DenseRange (0, 5);
BENCHMARK (everyParameterJumps)->ArgName ("editor")->Arg (0)->Arg (1)->UseRealTime();
BENCHMARK (compressorAlone);
BENCHMARK (oversamplerAlone)->ArgName ("avx")->Arg (0)->Arg (1);
BENCHMARK (firstBlockOfAFade)->ArgNames ({ "from", "to" })->Args ({ 1, 2 })->Args ({ 2, 0 })->Args ({ 0, 1 })->Iterations (40);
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
