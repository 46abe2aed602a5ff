/*
 * Feeds an input, and a key if there is one, through a processor block by block and writes the
 * main channels out. One loop runs over the input's length plus the latency, and clamping decides
 * how much of each block comes from the input, how much from the key and how much output is
 * dropped. The same buffer holds input and output, so the input peak has to be read before
 * processBlock() and the output peak after it.
 */
#include "tools/OfflineRender.h"

#include <algorithm>
#include <stdexcept>

namespace cp::render
{

namespace
{
void prepare (Processor& processor, const RenderFormat& format)
{
    const auto channels = format.numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

    if (! processor.setBusesLayout (Processor::makeLayout (format.numChannels, format.keyChannels)))
        throw std::runtime_error ("the processor refused a " + channels.getDescription().toStdString() + " layout");

    processor.setNonRealtime (true);
    processor.prepareToPlay (format.sampleRate, format.blockSize);
    processor.settleLatency();
}
} // namespace

RenderResult renderOffline (Processor& processor, juce::AudioSource& input, const RenderFormat& format,
                            juce::AudioFormatWriter& output, const std::function<void (double)>& onProgress,
                            juce::AudioSource* key)
{
    prepare (processor, format);

    RenderResult result;
    // Read only after prepare(), because the loop's length and the number of dropped samples both
    // follow from it.
    result.latencySamples = processor.getLatencySamples();

    const auto latency = (juce::int64) result.latencySamples;
    const auto totalSamples = format.numSamples + latency;
    const auto keyChannels = key != nullptr ? format.keyChannels : 0;
    juce::AudioBuffer<float> block (format.numChannels + keyChannels, format.blockSize);
    juce::MidiBuffer midi;

    for (juce::int64 position = 0; position < totalSamples; position += format.blockSize)
    {
        // With 1000 input samples, a latency of 100 and blocks of 512, the lengths are 512, 512
        // and 76. The writes are then 412, 512 and 76 samples, 1000 in all.
        const auto length = (int) std::min<juce::int64> (format.blockSize, totalSamples - position);
        block.setSize (format.numChannels + keyChannels, length, false, false, true);
        // The sources fill only their own part of the block, so whatever they leave must already
        // be silence.
        block.clear();

        // The main channels, then the key's. Views of the block's own channels: no copies.
        juce::AudioBuffer<float> main (block.getArrayOfWritePointers(), format.numChannels, length);

        // The input, then silence to flush the latency out.
        const auto fromInput = (int) std::clamp<juce::int64> (format.numSamples - position, 0, length);

        if (fromInput > 0)
        {
            input.getNextAudioBlock (juce::AudioSourceChannelInfo (&main, 0, fromInput));
            result.inputPeak = juce::jmax (result.inputPeak, main.getMagnitude (0, fromInput));
        }

        // Counted apart from the input: a longer key plays on into the latency tail, a shorter one
        // ends in silence.
        const auto fromKey = (int) std::clamp<juce::int64> (format.keySamples - position, 0, length);

        if (keyChannels > 0 && fromKey > 0)
        {
            juce::AudioBuffer<float> keyView (block.getArrayOfWritePointers() + format.numChannels, keyChannels, length);
            key->getNextAudioBlock (juce::AudioSourceChannelInfo (&keyView, 0, fromKey));
        }

        processor.processBlock (block, midi);
        midi.clear();
        result.maxGainReductionDb = juce::jmin (result.maxGainReductionDb, processor.gainReductionDb.load());

        // The first `latency` output samples precede the input's first sample.
        const auto skipped = (int) std::clamp<juce::int64> (latency - position, 0, length);

        // A latency longer than a block drops whole blocks, and nothing is written until it has
        // passed.
        if (skipped < length)
        {
            result.outputPeak = juce::jmax (result.outputPeak, main.getMagnitude (skipped, length - skipped));

            if (! output.writeFromAudioSampleBuffer (main, skipped, length - skipped))
                throw std::runtime_error ("writing the output file failed");
        }

        if (onProgress)
            onProgress ((double) (position + length) / (double) totalSamples);
    }

    processor.releaseResources();
    return result;
}

} // namespace cp::render
