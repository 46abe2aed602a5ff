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

void ColourStage::prepare (double sampleRate, int newCapacity)
{
    capacity = newCapacity;
    oversampler.prepare (capacity);
    latency = oversampler.getLatencySamples();

    makeHighPass (dcCoefficients, 10.0, sampleRate);
    workBuffer.setSize (4, capacity, false, false, true);
    dcState.reset();

    // Clean keeps the block before this one for the colour path to catch up, and its latency.
    history.resize (2 * capacity + latency);
    skipped = 0;
}

float ColourStage::shape (float x, int mode, float driveDb) noexcept
{
    return Curve { mode, driveDb } (x);
}

void ColourStage::process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept
{
    jassert (numChannels <= 2 && numSamples <= capacity);

    // NaN and infinite samples enter as silence: the oversampler would keep them for good (its
    // latency-rounding all-pass is recursive), and so would the DC blocker.
    for (int c = 0; c < numChannels; ++c)
        zeroNonFinite (channels[c], numSamples);

    history.write (channels, numChannels, numSamples);

    lastColourPathSamples = 0;

    if (mode == clean && ! runsColourPathInClean)
    {
        // The colour path runs one block behind: this block catches up the one before, so the
        // first Warm or Tape block after Clean catches up one block, never a long run of them.
        if (skipped > 0)
            catchUp (numChannels, numSamples);

        skipped = numSamples;
        skippedDriveDb = driveDb;
    }
    else
    {
        if (skipped > 0)
            catchUp (numChannels, numSamples);

        runColourPath (channels, channels, numChannels, numSamples, mode, driveDb);
    }

    // Clean is the input, delayed.
    if (mode == clean)
        for (int c = 0; c < numChannels; ++c)
        {
            const auto* delayed = history.latest (c, numSamples + latency);
            std::copy (delayed, delayed + numSamples, channels[c]);
        }
}

void ColourStage::catchUp (int numChannels, int newer) noexcept
{
    // Clean shapes with Warm's curve.
    const float* input[2] {};

    for (int c = 0; c < numChannels; ++c)
        input[c] = history.latest (c, skipped + newer);

    runColourPath (input, nullptr, numChannels, skipped, clean, skippedDriveDb);
    skipped = 0;
}

void ColourStage::runColourPath (const float* const* input, float* const* output, int numChannels, int numSamples,
                                 int mode, float driveDb) noexcept
{
    lastColourPathSamples += numSamples;

    // The shaper changes each 4x sample on its own, so it works on the two phases of the 4x signal
    // as the oversampler keeps them.
    oversampler.processUpToPhases (input, numChannels, numSamples);

    const Curve curve { mode, driveDb };

    for (int c = 0; c < numChannels; ++c)
        for (int phase = 0; phase < 2; ++phase)
            curve.apply (getSimdPath(), oversampler.getUpsampledPhase (c, phase), 2 * numSamples);

    // Down, and through the DC blocker in the same pass. The DC blocker follows the shaped
    // signal in every mode, so a switch to Warm finds it settled.
    auto* const* scratch = workBuffer.getArrayOfWritePointers();
    float* shaped[] { scratch[0], scratch[1] };
    float* dcBlocked[] { scratch[2], scratch[3] };

    if (output != nullptr && mode == tape)
        std::copy (output, output + numChannels, shaped);

    if (output != nullptr && mode == warm)
        std::copy (output, output + numChannels, dcBlocked);

    oversampler.processDownFromPhases (shaped, numChannels, numSamples, dcCoefficients, dcState, dcBlocked);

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
