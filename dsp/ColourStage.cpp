#include "dsp/ColourStage.h"
#include "dsp/FiniteSamples.h"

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

    static inline const float bias = std::tanh (0.25f);

    int mode;
    float gain;
    float divisor;
};

void ColourStage::prepare (double sampleRate, int capacity)
{
    using Oversampling = juce::dsp::Oversampling<float>;

    oversampler = std::make_unique<Oversampling> (2, 2, Oversampling::filterHalfBandFIREquiripple, true, true);
    oversampler->initProcessing ((size_t) capacity);
    latency = (int) std::lround (oversampler->getLatencyInSamples());

    cleanDelay.resize (latency);
    makeHighPass (dcCoefficients, 10.0, sampleRate);
    workBuffer.setSize (2, capacity, false, false, true);

    oversampler->reset();
    cleanDelay.clear();
    dcState.reset();
}

float ColourStage::shape (float x, int mode, float driveDb) noexcept
{
    return Curve { mode, driveDb } (x);
}

void ColourStage::process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept
{
    jassert (oversampler != nullptr && numSamples <= workBuffer.getNumSamples());

    // NaN and infinite samples enter as silence: the oversampler would keep them for good (its
    // latency-rounding delay is a recursive all-pass), and so would the DC blocker.
    for (int c = 0; c < numChannels; ++c)
    {
        zeroNonFinite (channels[c], numSamples);
        workBuffer.copyFrom (c, 0, channels[c], numSamples);
    }

    // The oversampler always runs on both channels: its latency-rounding delay line insists on
    // the channel count it was prepared for. A mono block leaves silence in the second one.
    if (numChannels < 2)
        workBuffer.clear (1, 0, numSamples);

    juce::dsp::AudioBlock<float> block (workBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
    auto upsampled = oversampler->processSamplesUp (block);

    const Curve curve { mode, driveDb };

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        auto* samples = upsampled.getChannelPointer (c);

        for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
            samples[i] = curve (samples[i]);
    }

    oversampler->processSamplesDown (block);

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            const auto delayedInput = latency > 0 ? cleanDelay.exchange (c, channels[c][i]) : channels[c][i];
            const auto shaped = workBuffer.getSample (c, i);
            const auto dcBlocked = filterSample (dcCoefficients, dcState.z1[c], dcState.z2[c], (double) shaped);

            channels[c][i] = mode == clean ? delayedInput
                           : mode == warm  ? (float) dcBlocked
                                           : shaped;
        }

        if (latency > 0)
            cleanDelay.advance();
    }

    // Finite samples near the float maximum can still overflow to NaN inside the oversampler.
    // Whatever it puts out passes the DC blocker in every mode, so a non-finite DC blocker state
    // means both need clearing.
    if (! allFinite (dcState.z1[0], dcState.z1[1], dcState.z2[0], dcState.z2[1]))
    {
        dcState.reset();
        oversampler->reset();
    }
}

} // namespace cp
