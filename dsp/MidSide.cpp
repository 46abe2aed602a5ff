/*
 * Rewrites two channels in place, sample by sample; only the encoder halves, so a round trip keeps
 * the level.
 */
#include "dsp/MidSide.h"

namespace cp::MidSide
{

void encode (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        // Both are read first, since the first write overwrites an input.
        const auto l = left[i], r = right[i];
        left[i] = (l + r) * 0.5f;
        right[i] = (l - r) * 0.5f;
    }
}

void decode (float* mid, float* side, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto m = mid[i], s = side[i];
        mid[i] = m + s;
        side[i] = m - s;
    }
}

} // namespace cp::MidSide
