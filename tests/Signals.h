#pragma once

#include <juce_core/juce_core.h>

#include <cmath>
#include <vector>

// Test signals of plain samples, for the units and the processor alike.

namespace cp::test
{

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

} // namespace cp::test
