#include "dsp/ColourStage.h"
#include "dsp/FiniteSamples.h"
#include "dsp/SimdMath.h"

#include <algorithm>
#include <cmath>

namespace cp
{

/** The shaper's constants for one block: drive gain and the divisor that restores unity slope. */
struct ColourStage::Curve
{
    Curve (int modeToUse, float driveDb) noexcept
        : mode (modeToUse),
          gain ((float) std::pow (10.0, (double) driveDb / 20.0)),
          divisor ((mode == tape ? 1.0f : 1.0f - bias * bias) * gain)
    {
    }

    float operator() (float s) const noexcept
    {
        const auto v = gain * s;
        const auto y = mode == tape ? std::atan (v * 1.5707964f) * 0.63661975f
                                    : std::tanh (v + 0.25f) - bias;
        return y / divisor;
    }

    /** The curve over numSamples (a multiple of 4) samples in place, four at a time. */
    void apply (float* samples, int numSamples) const noexcept
    {
        const auto gainVector = _mm_set1_ps (gain);
        const auto reciprocal = _mm_set1_ps (1.0f / divisor);

        for (int i = 0; i < numSamples; i += 4)
        {
            const auto v = _mm_mul_ps (gainVector, _mm_loadu_ps (samples + i));
            const auto y = mode == tape
                             ? _mm_mul_ps (simd::atan (_mm_mul_ps (v, _mm_set1_ps (1.5707964f))), _mm_set1_ps (0.63661975f))
                             : _mm_sub_ps (simd::tanh (_mm_add_ps (v, _mm_set1_ps (0.25f))), _mm_set1_ps (bias));
            _mm_storeu_ps (samples + i, _mm_mul_ps (y, reciprocal));
        }
    }

    static inline const float bias = std::tanh (0.25f);

    int mode;
    float gain;
    float divisor;
};

void ColourStage::prepare (double sampleRate, int capacity)
{
    oversampler.prepare (capacity);
    latency = oversampler.getLatencySamples();

    cleanDelay.resize (latency);
    makeHighPass (dcCoefficients, 10.0, sampleRate);
    workBuffer.setSize (2, capacity, false, false, true);

    cleanDelay.clear();
    dcState.reset();
}

float ColourStage::shape (float x, int mode, float driveDb) noexcept
{
    return Curve { mode, driveDb } (x);
}

void ColourStage::process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept
{
    jassert (numChannels <= 2 && numSamples <= workBuffer.getNumSamples());

    // NaN and infinite samples enter as silence: the oversampler would keep them for good (its
    // latency-rounding all-pass is recursive), and so would the DC blocker.
    for (int c = 0; c < numChannels; ++c)
        zeroNonFinite (channels[c], numSamples);

    oversampler.processUp (channels, numChannels, numSamples);

    const Curve curve { mode, driveDb };

    for (int c = 0; c < numChannels; ++c)
        curve.apply (oversampler.getUpsampled (c), Oversampler::factor * numSamples);

    oversampler.processDown (workBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    // The clean path is the input, delayed in place. The DC blocker follows the shaped signal in
    // every mode, so a switch to Warm finds it settled.
    cleanDelay.process (channels, numChannels, numSamples);

    const auto takeWorkBuffer = [&]
    {
        for (int c = 0; c < numChannels; ++c)
            std::copy (workBuffer.getReadPointer (c), workBuffer.getReadPointer (c) + numSamples, channels[c]);
    };

    if (mode == tape)
        takeWorkBuffer();

    filterInPlace (dcCoefficients, dcState, workBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    if (mode == warm)
        takeWorkBuffer();

    // Finite samples near the float maximum can still overflow to NaN inside the oversampler.
    // Whatever it puts out passes the DC blocker in every mode, so a non-finite DC blocker state
    // means both need clearing.
    if (! allFinite (dcState.z1[0], dcState.z1[1], dcState.z2[0], dcState.z2[1]))
    {
        dcState.reset();
        oversampler.reset();
    }
}

} // namespace cp
