// Drives the processor with arbitrary parameter values, block sizes, channel layouts and sample
// values (NaN, infinities and huge numbers included): nothing may crash, and once the input is
// finite again the output must be finite too.

#include "FuzzInput.h"
#include "FuzzTarget.h"

#include "plugin/Processor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    cp::fuzz::initialiseJuce();

    cp::fuzz::FuzzInput input (data, size);

    const auto numChannels = 1 + input.read<std::uint8_t>() % 2;
    const auto sampleRates = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const auto sampleRate = *(sampleRates.begin() + input.read<std::uint8_t>() % sampleRates.size());
    const auto preparedSize = 1 + input.read<std::uint16_t>() % 2048;
    const auto keyChannels = input.read<std::uint8_t>() % 3; // the side-chain bus off, mono or stereo

    cp::Processor processor;
    require (processor.setBusesLayout (cp::Processor::makeLayout (numChannels, keyChannels)));
    processor.prepareToPlay (sampleRate, preparedSize);

    std::vector<float> left (8192), right (8192), keyLeft (8192), keyRight (8192);
    juce::MidiBuffer midi;
    const auto& parameters = processor.getParameters();

    for (int block = 0; block < 16 && ! input.isEmpty(); ++block)
    {
        // A parameter change: any value the host may send, clamped by the parameter itself.
        const auto which = input.read<std::uint8_t>();

        if (which < parameters.size())
            parameters[which]->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, input.read<float>()));

        const auto numSamples = (int) (input.read<std::uint16_t>() % 4097);
        const auto finiteInput = (input.read<std::uint8_t>() & 1) != 0;

        for (int i = 0; i < numSamples; ++i)
        {
            const auto a = input.read<float>();
            const auto b = input.read<float>();
            left[(size_t) i] = finiteInput ? (std::isfinite (a) ? a : 0.0f) : a;
            right[(size_t) i] = finiteInput ? (std::isfinite (b) ? b : 0.0f) : b;
        }

        // The key may hold anything, NaN and infinities included: the detector hears them as
        // silence, so the output stays finite.
        for (int i = 0; i < numSamples && keyChannels > 0; ++i)
        {
            keyLeft[(size_t) i] = input.read<float>();
            keyRight[(size_t) i] = input.read<float>();
        }

        float* mainAndKey[] { left.data(), right.data() };
        float* key[] { keyLeft.data(), keyRight.data() };
        float* pointers[4] {};
        int numBufferChannels = 0;

        for (int c = 0; c < numChannels; ++c)
            pointers[numBufferChannels++] = mainAndKey[c];

        for (int c = 0; c < keyChannels; ++c)
            pointers[numBufferChannels++] = key[c];

        juce::AudioBuffer<float> buffer (pointers, numBufferChannels, numSamples);

        if (which == 0xff)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        require (std::isfinite (processor.gainReductionDb.load()));
        require (std::isfinite (processor.inputLevelDb.load()));
        require (std::isfinite (processor.outputLevelDb.load()));
    }

    // Finite input after whatever came before gives finite output.
    for (int block = 0; block < 4; ++block)
    {
        for (int i = 0; i < 512; ++i)
            left[(size_t) i] = right[(size_t) i] = 0.25f * std::sin (0.01f * (float) i);

        float* pointers[] { left.data(), right.data() };
        juce::AudioBuffer<float> buffer (pointers, numChannels, 512);
        processor.processBlock (buffer, midi);

        if (block > 0)
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < 512; ++i)
                    require (std::isfinite (buffer.getSample (c, i)));
    }

    return 0;
}
