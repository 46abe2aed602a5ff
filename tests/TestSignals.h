#pragma once

#include "plugin/Processor.h"

#include <cmath>
#include <vector>

namespace cp::test
{

/** Sets a parameter of the processor to a plain value, as a host would. */
inline void setParameter (Processor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** A sine of the given peak, frequency and length. */
inline std::vector<float> sine (float peak, double frequencyHz, double sampleRate, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = peak * (float) std::sin (juce::MathConstants<double>::twoPi * frequencyHz * (double) i / sampleRate);

    return samples;
}

/** A square wave of the given peak whose half period is halfPeriod samples. */
inline std::vector<float> square (float peak, int halfPeriod, int numSamples)
{
    std::vector<float> samples ((size_t) numSamples);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = ((int) i / halfPeriod) % 2 == 0 ? peak : -peak;

    return samples;
}

/** Deterministic noise in [-peak, peak]. */
inline std::vector<float> noise (float peak, int numSamples, juce::int64 seed = 1)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) numSamples);

    for (auto& s : samples)
        s = peak * (2.0f * random.nextFloat() - 1.0f);

    return samples;
}

/** Runs a stereo signal (the same samples in both channels unless right is given) through the
    processor in blocks of blockSize and returns the processed channels. */
struct StereoSignal
{
    std::vector<float> left, right;
};

inline StereoSignal processInBlocks (Processor& processor, StereoSignal signal, int blockSize)
{
    const auto total = (int) signal.left.size();

    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        float* channels[] { signal.left.data() + start, signal.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, length);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    return signal;
}

} // namespace cp::test
