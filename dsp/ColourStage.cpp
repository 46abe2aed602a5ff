#include "dsp/ColourStage.h"
#include "dsp/FiniteSamples.h"
#include "dsp/SimdMath.h"

#include <algorithm>
#include <cmath>
#include <utility>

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

    /** The curve over numSamples samples in place, eight or four at a time (and the last few as
        one short vector), the same operations on either path. */
    void apply ([[maybe_unused]] SimdPath path, float* samples, int numSamples) const noexcept
    {
#if QRW_SIMD_X86
        const auto done = path == SimdPath::avx ? applyAvx (samples, numSamples) : 0;
#else
        const auto done = 0;
#endif
        const auto whole = done + (numSamples - done) / 4 * 4;
        applyFourLanes (samples + done, whole - done);

        if (whole < numSamples)
        {
            float last[4] {};
            std::copy (samples + whole, samples + numSamples, last);
            applyFourLanes (last, 4);
            std::copy (last, last + (numSamples - whole), samples + whole);
        }
    }

    /** numSamples, a multiple of 4, with SSE2 or NEON. */
    void applyFourLanes (float* samples, int numSamples) const noexcept
    {
        using namespace simd;
        const auto gainVector = broadcast (gain);
        const auto reciprocal = broadcast (1.0f / divisor);

        if (mode == tape)
        {
            for (int i = 0; i < numSamples; i += 4)
            {
                const auto v = mul (gainVector, load (samples + i));
                const auto y = mul (simd::atan (mul (v, broadcast (1.5707964f))), broadcast (0.63661975f));
                store (samples + i, mul (y, reciprocal));
            }
        }
        else
        {
            for (int i = 0; i < numSamples; i += 4)
            {
                const auto v = mul (gainVector, load (samples + i));
                const auto y = sub (simd::tanh (add (v, broadcast (0.25f))), broadcast (bias));
                store (samples + i, mul (y, reciprocal));
            }
        }
    }

#if QRW_SIMD_X86
    /** Whole vectors of eight; returns how many samples it did. */
    QRW_AVX_FUNCTION int applyAvx (float* samples, int numSamples) const noexcept
    {
        const auto gainVector = _mm256_set1_ps (gain);
        const auto reciprocal = _mm256_set1_ps (1.0f / divisor);
        int i = 0;

        if (mode == tape)
        {
            for (; i + 8 <= numSamples; i += 8)
            {
                const auto v = _mm256_mul_ps (gainVector, _mm256_loadu_ps (samples + i));
                const auto y = _mm256_mul_ps (simd::atan (_mm256_mul_ps (v, _mm256_set1_ps (1.5707964f))), _mm256_set1_ps (0.63661975f));
                _mm256_storeu_ps (samples + i, _mm256_mul_ps (y, reciprocal));
            }
        }
        else
        {
            for (; i + 8 <= numSamples; i += 8)
            {
                const auto v = _mm256_mul_ps (gainVector, _mm256_loadu_ps (samples + i));
                const auto y = _mm256_sub_ps (simd::tanh (_mm256_add_ps (v, _mm256_set1_ps (0.25f))), _mm256_set1_ps (bias));
                _mm256_storeu_ps (samples + i, _mm256_mul_ps (y, reciprocal));
            }
        }

        return i;
    }
#endif

    static inline const float bias = std::tanh (0.25f);

    int mode;
    float gain;
    float divisor;
};

void ColourStage::prepare (double sampleRate, int newCapacity, double fadeSeconds)
{
    capacity = newCapacity;
    oversampler.prepare (capacity);
    fadingOversampler.prepare (capacity);
    latency = oversampler.getLatencySamples();

    makeHighPass (dcCoefficients, 10.0, sampleRate);
    workBuffer.setSize (8, capacity, false, false, true);
    dcState.reset();
    fadingDcState.reset();
    history.resize (capacity + latency);

    currentMode = -1;
    deferredMode = -1;
    fadingHasOwnPath = false;
    fadeLength = juce::roundToInt (fadeSeconds * sampleRate);
    fadePosition = fadeLength;
}

float ColourStage::shape (float x, int mode, float driveDb) noexcept
{
    return Curve { mode, driveDb } (x);
}

void ColourStage::switchTo (int mode) noexcept
{
    if (currentMode < 0 || fadeLength == 0)
    {
        currentMode = mode;
        return;
    }

    if (isFading() && mode != fadingMode)
    {
        // The fade goes on to its end; a third mode follows it.
        deferredMode = mode == currentMode ? -1 : mode;
        return;
    }

    const auto turnsRound = isFading();
    deferredMode = -1;

    // Turning round, the mode faded from comes back with the state it kept while it faded.
    if (turnsRound && fadingHasOwnPath)
    {
        oversampler.swapDownState (fadingOversampler);
        std::swap (dcState, fadingDcState);
    }

    fadingMode = std::exchange (currentMode, mode);
    const auto hadOwnPath = turnsRound && fadingHasOwnPath;
    fadingHasOwnPath = fadingMode != clean && curveOf (fadingMode) != curveOf (currentMode);

    // The mode faded from goes on from where it stands, which its own path holds after a swap.
    if (fadingHasOwnPath && ! hadOwnPath)
    {
        fadingOversampler.copyDownStateFrom (oversampler);
        fadingDcState = dcState;
    }

    fadePosition = turnsRound ? fadeLength - fadePosition : 0;
}

void ColourStage::process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept
{
    jassert (numChannels <= 2 && numSamples <= capacity);

    // NaN and infinite samples enter as silence: the oversampler would keep them for good (its
    // latency-rounding all-pass is recursive), and so would the DC blocker.
    for (int c = 0; c < numChannels; ++c)
        zeroNonFinite (channels[c], numSamples);

    history.write (channels, numChannels, numSamples);

    if (! isFading() && deferredMode >= 0)
        switchTo (std::exchange (deferredMode, -1));

    if (mode != currentMode)
        switchTo (mode);

    const auto fading = isFading();
    const auto fadingRuns = fading && fadingHasOwnPath;

    auto* const* scratch = workBuffer.getArrayOfWritePointers();
    const Outputs current { { scratch[0], scratch[1] }, { scratch[2], scratch[3] } };
    const Outputs faded { { scratch[4], scratch[5] }, { scratch[6], scratch[7] } };

    oversampler.processUpToPhases (channels, numChannels, numSamples);

    // The fading mode's path takes the same 4x signal before the current curve changes it.
    if (fadingRuns)
        for (int c = 0; c < numChannels; ++c)
            for (int phase = 0; phase < 2; ++phase)
            {
                const auto* from = oversampler.getUpsampledPhase (c, phase);
                std::copy (from, from + 2 * numSamples, fadingOversampler.getUpsampledPhase (c, phase));
            }

    shapeAndTakeDown (oversampler, dcState, dcCoefficients, current, numChannels, numSamples, currentMode, driveDb);

    if (fadingRuns)
        shapeAndTakeDown (fadingOversampler, fadingDcState, dcCoefficients, faded, numChannels, numSamples, fadingMode, driveDb);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* to = outputOf (currentMode, current, c, numSamples);

        if (! fading)
        {
            std::copy (to, to + numSamples, channels[c]);
            continue;
        }

        const auto* from = outputOf (fadingMode, fadingRuns ? faded : current, c, numSamples);
        const auto step = 1.0f / (float) fadeLength;
        const auto fadeEnd = std::min (numSamples, fadeLength - 1 - fadePosition);
        auto* out = channels[c];

        for (int n = 0; n < fadeEnd; ++n)
        {
            const auto gain = (float) (fadePosition + n + 1) * step;
            out[n] = from[n] + gain * (to[n] - from[n]);
        }

        std::copy (to + fadeEnd, to + numSamples, out + fadeEnd);
    }

    if (fading)
        fadePosition = std::min (fadeLength, fadePosition + numSamples);
}

const float* ColourStage::outputOf (int mode, const Outputs& path, int channel, int numSamples) const noexcept
{
    if (mode == clean)
        return history.latest (channel, numSamples + latency);

    return mode == tape ? path.shaped[channel] : path.dcBlocked[channel];
}

void ColourStage::shapeAndTakeDown (Oversampler& from, BiquadState& dcState, const BiquadCoefficients& dcCoefficients,
                                    const Outputs& into, int numChannels, int numSamples, int mode, float driveDb) noexcept
{
    // The shaper changes each 4x sample on its own, so it works on the two phases of the 4x signal
    // as the oversampler keeps them.
    const Curve curve { curveOf (mode), driveDb };

    for (int c = 0; c < numChannels; ++c)
        for (int phase = 0; phase < 2; ++phase)
            curve.apply (from.getSimdPath(), from.getUpsampledPhase (c, phase), 2 * numSamples);

    // Down, and through the DC blocker in the same pass. The DC blocker follows the shaped
    // signal in every mode, so a switch to Warm finds it settled.
    from.processDownFromPhases (into.shaped, numChannels, numSamples, dcCoefficients, dcState, into.dcBlocked);

    // Finite samples near the float maximum can still overflow to NaN inside the oversampler.
    // Whatever it puts out passes the DC blocker in every mode, so a non-finite DC blocker state
    // means both need clearing.
    if (! allFinite (dcState.z1[0], dcState.z1[1], dcState.z2[0], dcState.z2[1]))
    {
        dcState.reset();
        from.reset();
    }
}

} // namespace cp
