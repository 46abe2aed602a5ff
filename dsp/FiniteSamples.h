#pragma once

#include "dsp/SimdVector.h"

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

/** The largest magnitude among numSamples samples and `peak`, NaN samples ignored (as
    std::max (peak, std::abs (x)) would ignore them, sample by sample), four at a time. */
inline float peakMagnitude (const float* samples, int numSamples, float peak) noexcept
{
    using namespace simd;
    auto peaks = broadcast (peak);
    int i = 0;

    // The maximum is SSE2's maxps on every path: it returns its second operand when either is
    // NaN, the running peak.
    for (; i + 4 <= numSamples; i += 4)
        peaks = maximum (magnitude (load (samples + i)), peaks);

    float lanes[4];
    store (lanes, peaks);

    for (const auto lane : lanes)
        peak = peak < lane ? lane : peak;

    for (; i < numSamples; ++i)
        peak = peak < std::abs (samples[i]) ? std::abs (samples[i]) : peak;

    return peak;
}

} // namespace cp
