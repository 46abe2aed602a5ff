#pragma once

#include "dsp/SimdPath.h"
#include "dsp/SimdVector.h"

#include <iterator>

#if QRW_SIMD_X86
 #include <immintrin.h>
#endif

namespace cp::simd
{

// tanh and atan of four floats at once with SSE2 or NEON, or eight with AVX, accurate to about 1e-7
// absolute for every input, huge ones included, and NaN in gives NaN out. Written by hand because
// the standard library has no vector forms and JUCE's fast approximations are far less accurate.
// The polynomials are Cephes' single-precision ones, written once below for both forms. The AVX
// forms do exactly the four-lane forms' operations in the same order, so every lane gives the same
// result on every path.

namespace constants
{
    // e^x = 2^n e^r, with n = round (x log2 e) and r = x - n ln 2; ln 2 in two parts, the first
    // exact in a few bits, so that r is exact.
    inline constexpr float log2e = 1.44269504088896341f;
    inline constexpr float ln2High = 0.693359375f;
    inline constexpr float ln2Low = -2.12194440e-4f;

    /** e^r = 1 + r + r^2 p (r), p's coefficients from the highest power down (Horner's order). */
    inline constexpr float expPolynomial[] = { 1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                                               4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f };

    /** Where tanh is 1 in single precision. */
    inline constexpr float tanhSaturation = 9.0f;

    inline constexpr float tanThreePiOverEight = 2.414213562373095f;
    inline constexpr float tanPiOverEight = 0.4142135623730950f;
    inline constexpr float piOverTwo = 1.5707963267948966f;
    inline constexpr float piOverFour = 0.7853981633974483f;

    /** atan r = r + r z p (z) with z = r^2, from the highest power down. Each step adds its
        coefficient: adding a negative one rounds exactly as subtracting its magnitude. */
    inline constexpr float atanPolynomial[] = { 8.05374449538e-2f, -1.38776856032e-1f,
                                                1.99777106478e-1f, -3.33329491539e-1f };
} // namespace constants

/** e^x for 0 <= x <= 88. */
inline Float4 expNonNegative (Float4 x) noexcept
{
    // x = n ln 2 + r with |r| <= ln 2 / 2; ln 2 split in two so that r is exact.
    const auto n = truncateToInt (add (mul (x, broadcast (constants::log2e)), broadcast (0.5f)));
    const auto fn = toFloat (n);
    auto r = sub (x, mul (fn, broadcast (constants::ln2High)));
    r = sub (r, mul (fn, broadcast (constants::ln2Low)));

    auto p = broadcast (constants::expPolynomial[0]);
    for (size_t i = 1; i < std::size (constants::expPolynomial); ++i)
        p = add (mul (p, r), broadcast (constants::expPolynomial[i]));

    const auto er = add (add (mul (p, mul (r, r)), r), broadcast (1.0f));

    const auto twoToN = bitsAsFloat (shiftLeft<23> (add (n, broadcastInt (127))));
    return mul (er, twoToN);
}

/** tanh of four values. */
inline Float4 tanh (Float4 x) noexcept
{
    // tanh |x| = 1 - 2 / (e^(2|x|) + 1); from |x| = 9 on it is 1 in single precision. The limit
    // comes first in the min so that a NaN stays a NaN.
    const auto a = minimum (broadcast (constants::tanhSaturation), magnitude (x));
    const auto e = expNonNegative (add (a, a));
    const auto t = sub (broadcast (1.0f), div (broadcast (2.0f), add (e, broadcast (1.0f))));
    return bitOr (t, signBits (x));
}

/** atan of four values. */
inline Float4 atan (Float4 x) noexcept
{
    // atan |x| = pi/2 + atan (-1/|x|) above tan (3 pi / 8), pi/4 + atan ((|x| - 1) / (|x| + 1))
    // above tan (pi / 8), then a polynomial on |r| <= tan (pi / 8).
    const auto a = magnitude (x);
    const auto one = broadcast (1.0f);
    const auto large = greaterThan (a, broadcast (constants::tanThreePiOverEight));
    const auto medium = greaterThan (a, broadcast (constants::tanPiOverEight));

    const auto r = select (large, div (broadcast (-1.0f), a),
                           select (medium, div (sub (a, one), add (a, one)), a));
    const auto offset = select (large, broadcast (constants::piOverTwo),
                                bitAnd (medium, broadcast (constants::piOverFour)));

    const auto z = mul (r, r);
    auto p = broadcast (constants::atanPolynomial[0]);
    for (size_t i = 1; i < std::size (constants::atanPolynomial); ++i)
        p = add (mul (p, z), broadcast (constants::atanPolynomial[i]));

    const auto result = add (offset, add (mul (mul (p, z), r), r));

    return bitOr (result, signBits (x));
}

#if QRW_SIMD_X86
//==============================================================================
// Eight at a time, for AVX functions only.

QRW_AVX_INLINE __m256 select (__m256 mask, __m256 ifTrue, __m256 ifFalse) noexcept
{
    return _mm256_or_ps (_mm256_and_ps (mask, ifTrue), _mm256_andnot_ps (mask, ifFalse));
}

QRW_AVX_INLINE __m256 signBits (__m256 x) noexcept
{
    return _mm256_and_ps (x, _mm256_set1_ps (-0.0f));
}

QRW_AVX_INLINE __m256 magnitude (__m256 x) noexcept
{
    return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), x);
}

/** 2^n for each lane's n (0 <= n <= 127), built in the exponent field. AVX has no 256-bit integer
    arithmetic, so each half is built with SSE2's. */
QRW_AVX_INLINE __m256 twoToThe (__m256i n) noexcept
{
    const auto bias = _mm_set1_epi32 (127);
    const auto low = _mm_slli_epi32 (_mm_add_epi32 (_mm256_castsi256_si128 (n), bias), 23);
    const auto high = _mm_slli_epi32 (_mm_add_epi32 (_mm256_extractf128_si256 (n, 1), bias), 23);
    return _mm256_castsi256_ps (_mm256_insertf128_si256 (_mm256_castsi128_si256 (low), high, 1));
}

/** e^x for 0 <= x <= 88. */
QRW_AVX_INLINE __m256 expNonNegative (__m256 x) noexcept
{
    const auto n = _mm256_cvttps_epi32 (_mm256_add_ps (_mm256_mul_ps (x, _mm256_set1_ps (constants::log2e)), _mm256_set1_ps (0.5f)));
    const auto fn = _mm256_cvtepi32_ps (n);
    auto r = _mm256_sub_ps (x, _mm256_mul_ps (fn, _mm256_set1_ps (constants::ln2High)));
    r = _mm256_sub_ps (r, _mm256_mul_ps (fn, _mm256_set1_ps (constants::ln2Low)));

    auto p = _mm256_set1_ps (constants::expPolynomial[0]);
    for (size_t i = 1; i < std::size (constants::expPolynomial); ++i)
        p = _mm256_add_ps (_mm256_mul_ps (p, r), _mm256_set1_ps (constants::expPolynomial[i]));

    const auto er = _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (p, _mm256_mul_ps (r, r)), r), _mm256_set1_ps (1.0f));

    return _mm256_mul_ps (er, twoToThe (n));
}

/** tanh of eight values. */
QRW_AVX_INLINE __m256 tanh (__m256 x) noexcept
{
    const auto a = _mm256_min_ps (_mm256_set1_ps (constants::tanhSaturation), magnitude (x));
    const auto e = expNonNegative (_mm256_add_ps (a, a));
    const auto t = _mm256_sub_ps (_mm256_set1_ps (1.0f), _mm256_div_ps (_mm256_set1_ps (2.0f), _mm256_add_ps (e, _mm256_set1_ps (1.0f))));
    return _mm256_or_ps (t, signBits (x));
}

/** atan of eight values. */
QRW_AVX_INLINE __m256 atan (__m256 x) noexcept
{
    const auto a = magnitude (x);
    const auto one = _mm256_set1_ps (1.0f);
    const auto large = _mm256_cmp_ps (a, _mm256_set1_ps (constants::tanThreePiOverEight), _CMP_GT_OS);
    const auto medium = _mm256_cmp_ps (a, _mm256_set1_ps (constants::tanPiOverEight), _CMP_GT_OS);

    const auto r = select (large, _mm256_div_ps (_mm256_set1_ps (-1.0f), a),
                           select (medium, _mm256_div_ps (_mm256_sub_ps (a, one), _mm256_add_ps (a, one)), a));
    const auto offset = select (large, _mm256_set1_ps (constants::piOverTwo),
                                _mm256_and_ps (medium, _mm256_set1_ps (constants::piOverFour)));

    const auto z = _mm256_mul_ps (r, r);
    auto p = _mm256_set1_ps (constants::atanPolynomial[0]);
    for (size_t i = 1; i < std::size (constants::atanPolynomial); ++i)
        p = _mm256_add_ps (_mm256_mul_ps (p, z), _mm256_set1_ps (constants::atanPolynomial[i]));

    const auto result = _mm256_add_ps (offset, _mm256_add_ps (_mm256_mul_ps (_mm256_mul_ps (p, z), r), r));

    return _mm256_or_ps (result, signBits (x));
}

#endif

} // namespace cp::simd
