#pragma once

namespace cp
{

/** Mid-side coding of a stereo pair, in place: M = (L + R) / 2 and S = (L - R) / 2, and back
    L = M + S and R = M - S. A round trip gives the input back within float rounding. */
namespace MidSide
{
    void encode (float* left, float* right, int numSamples) noexcept;
    void decode (float* mid, float* side, int numSamples) noexcept;
} // namespace MidSide

} // namespace cp
