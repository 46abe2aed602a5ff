#pragma once

#include "plugin/Processor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>

namespace cp::render
{

/** What is rendered: the input's format and length, and the host's block size. */
struct RenderFormat
{
    double sampleRate = 48000.0;
    int numChannels = 2; // 1 or 2
    juce::int64 numSamples = 0;
    int blockSize = 512;
    int keyChannels = 0;         // 0 without a side-chain key, else 1 or 2
    juce::int64 keySamples = 0;  // the key's length; silence follows it
};

/** Levels seen during a render. */
struct RenderResult
{
    float inputPeak = 0.0f;          // linear, over all input samples
    float outputPeak = 0.0f;         // linear, over all written samples
    float maxGainReductionDb = 0.0f; // the lowest gain the processor reported after any block
    int latencySamples = 0;
};

/** Renders `format.numSamples` samples from `input` through `processor` the way a host would:
    sets the buses to mono or stereo to match the input, prepares the processor and calls
    processBlock() with blocks of `format.blockSize` samples (the last one may be shorter).

    The processor's latency is compensated: it is fed that many samples of silence after the
    input and the first as many output samples are dropped, so `output` receives exactly
    `format.numSamples` samples, time-aligned with the input.

    With a `key` (and `format.keyChannels` set), the side-chain bus is enabled and fed from it.

    `onProgress`, if set, is called after every block with the fraction done (0 to 1).
    Throws std::runtime_error if the layout is refused or writing fails. */
RenderResult renderOffline (Processor& processor, juce::AudioSource& input, const RenderFormat& format,
                            juce::AudioFormatWriter& output, const std::function<void (double)>& onProgress = {},
                            juce::AudioSource* key = nullptr);

} // namespace cp::render
