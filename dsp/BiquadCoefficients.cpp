/*
 * Computes the coefficients of a second-order high-pass and runs blocks of audio through it in
 * place, carrying the filter's memory from block to block in the caller's BiquadState.
 */
#include "dsp/BiquadCoefficients.h"

#include <algorithm>
#include <cmath>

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

    // b0 + b1 + b2 is 0, so a constant input settles to silence.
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

    // The steps work on copies of the state, so store() must follow the loop or the next block
    // would start from old values.
    StereoBiquad filter { coefficients, state };
    auto* left = channels[0];
    auto* right = channels[1];

    for (int i = 0; i < numSamples; ++i)
        filter.step (left[i], right[i]);

    filter.store (state);
}

} // namespace cp
