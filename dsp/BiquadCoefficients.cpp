#include "dsp/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>

namespace cp
{

void makeHighPass (BiquadCoefficients& coefficients, double frequencyHz, double sampleRate) noexcept
{
    constexpr double twoPi = 6.283185307179586;
    const auto q = std::sqrt (0.5);

    const auto f = frequencyHz < 5.0 ? 5.0 : std::min (frequencyHz, 0.45 * sampleRate);
    const auto w = f * twoPi / sampleRate;
    const auto c = std::cos (w);
    const auto alpha = std::sin (w) / (2.0 * q);
    const auto a0 = 1.0 + alpha;

    coefficients.b0 = ((1.0 + c) * 0.5) / a0;
    coefficients.b1 = -(1.0 + c) / a0;
    coefficients.b2 = coefficients.b0;
    coefficients.a1 = (-2.0 * c) / a0;
    coefficients.a2 = (1.0 - alpha) / a0;
}

void filterInPlace (const BiquadCoefficients& coefficients, BiquadState& state,
                    float* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels < 2)
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = (float) filterSample (coefficients, state.z1[c], state.z2[c], (double) channels[c][i]);

        return;
    }

    const auto b0 = _mm_set1_pd (coefficients.b0), b1 = _mm_set1_pd (coefficients.b1), b2 = _mm_set1_pd (coefficients.b2);
    const auto a1 = _mm_set1_pd (coefficients.a1), a2 = _mm_set1_pd (coefficients.a2);
    auto z1 = _mm_loadu_pd (state.z1);
    auto z2 = _mm_loadu_pd (state.z2);
    auto* left = channels[0];
    auto* right = channels[1];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = _mm_set_pd ((double) right[i], (double) left[i]);
        const auto y = _mm_add_pd (_mm_mul_pd (b0, x), z1);
        z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), z2);
        z2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));

        double out[2];
        _mm_storeu_pd (out, y);
        left[i] = (float) out[0];
        right[i] = (float) out[1];
    }

    _mm_storeu_pd (state.z1, z1);
    _mm_storeu_pd (state.z2, z2);
}

} // namespace cp
