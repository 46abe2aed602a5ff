#pragma once

#include <cmath>

namespace cp
{

/** x, or 0 when x is NaN or infinite. */
inline float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** Replaces every NaN and infinity among numSamples samples with 0, in place. */
inline void zeroNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = finiteOrZero (samples[i]);
}

/** True when none of the values is NaN or infinite. */
template <typename... Values>
bool allFinite (Values... values) noexcept
{
    return (std::isfinite (values) && ...);
}

} // namespace cp
