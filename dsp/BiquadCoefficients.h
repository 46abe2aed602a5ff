#pragma once

#include "dsp/SimdVector.h"

namespace cp
{

/** Normalised coefficients of a second-order IIR section (already divided by a0).
    The default value is neutral: it passes the signal unchanged. */
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** Butterworth (Q = sqrt(0.5)) high-pass at frequencyHz, limited to 5 Hz .. 0.45 * sampleRate. */
void makeHighPass (BiquadCoefficients& coefficients, double frequencyHz, double sampleRate) noexcept;

/** One transposed-direct-form-II step for one channel: filters x and updates that channel's state. */
inline double filterSample (const BiquadCoefficients& c, double& z1, double& z2, double x) noexcept
{
    const auto y = c.b0 * x + z1;
    z1 = c.b1 * x - c.a1 * y + z2;
    z2 = c.b2 * x - c.a2 * y;
    return y;
}

/** Per-channel state of a stereo biquad: z1 for channels 0 and 1, then z2 for channels 0 and 1. */
struct BiquadState
{
    double z1[2] {};
    double z2[2] {};

    void reset() noexcept { *this = {}; }
};

/** A stereo biquad's coefficients and state with the two channels in the two lanes of vector
    registers (SSE2's or NEON's), for a loop over samples: step() is filterSample on both channels
    at once (the recursion then costs one channel's time). */
struct StereoBiquad
{
    StereoBiquad (const BiquadCoefficients& c, const BiquadState& state) noexcept
        : b0 (simd::broadcast (c.b0)), b1 (simd::broadcast (c.b1)), b2 (simd::broadcast (c.b2)),
          a1 (simd::broadcast (c.a1)), a2 (simd::broadcast (c.a2)),
          z1 (simd::load (state.z1)), z2 (simd::load (state.z2))
    {
    }

    /** Filters one sample of each channel in place. */
    void step (float& left, float& right) noexcept
    {
        using namespace simd;
        const auto x = pair ((double) left, (double) right);
        const auto y = add (mul (b0, x), z1);
        z1 = add (sub (mul (b1, x), mul (a1, y)), z2);
        z2 = sub (mul (b2, x), mul (a2, y));

        left = (float) first (y);
        right = (float) second (y);
    }

    /** Leaves the state where the steps have taken it. */
    void store (BiquadState& state) const noexcept
    {
        simd::store (state.z1, z1);
        simd::store (state.z2, z2);
    }

    simd::Double2 b0, b1, b2, a1, a2, z1, z2;
};

/** Filters numChannels (1 or 2) channels of numSamples samples in place, step for step as
    filterSample does, with the two channels of a stereo block in the two lanes of one vector
    register (the recursion then costs one channel's time). */
void filterInPlace (const BiquadCoefficients& coefficients, BiquadState& state,
                    float* const* channels, int numChannels, int numSamples) noexcept;

} // namespace cp
