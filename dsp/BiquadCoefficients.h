#pragma once

#include <emmintrin.h>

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

/** A stereo biquad's coefficients and state with the two channels in the two lanes of SSE2
    registers, for a loop over samples: step() is filterSample on both channels at once (the
    recursion then costs one channel's time). */
struct StereoBiquad
{
    StereoBiquad (const BiquadCoefficients& c, const BiquadState& state) noexcept
        : b0 (_mm_set1_pd (c.b0)), b1 (_mm_set1_pd (c.b1)), b2 (_mm_set1_pd (c.b2)),
          a1 (_mm_set1_pd (c.a1)), a2 (_mm_set1_pd (c.a2)),
          z1 (_mm_loadu_pd (state.z1)), z2 (_mm_loadu_pd (state.z2))
    {
    }

    /** Filters one sample of each channel in place. */
    void step (float& left, float& right) noexcept
    {
        const auto x = _mm_set_pd ((double) right, (double) left);
        const auto y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

        left = (float) _mm_cvtsd_f64 (y);
        right = (float) _mm_cvtsd_f64 (_mm_unpackhi_pd (y, y));
    }

    /** Leaves the state where the steps have taken it. */
    void store (BiquadState& state) const noexcept
    {
        _mm_storeu_pd (state.z1, z1);
        _mm_storeu_pd (state.z2, z2);
    }

    __m128d b0, b1, b2, a1, a2, z1, z2;
};

/** Filters numChannels (1 or 2) channels of numSamples samples in place, step for step as
    filterSample does, with the two channels of a stereo block in the two lanes of one SSE2
    register (the recursion then costs one channel's time). */
void filterInPlace (const BiquadCoefficients& coefficients, BiquadState& state,
                    float* const* channels, int numChannels, int numSamples) noexcept;

} // namespace cp
