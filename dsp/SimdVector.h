#pragma once

#include "dsp/SimdPath.h"

#if QRW_SIMD_NEON
 #include <arm_neon.h>
 #include <climits>
#else
 #include <emmintrin.h>
#endif

namespace cp::simd
{

// The four-lane vectors that the kernels are written with: SSE2's on x86-64, NEON's on aarch64.
// Each operation is one IEEE operation per lane, rounded once, with the same result on both, so a
// kernel written with them gives the same samples on either. Where the two instruction sets
// disagree (minimum and maximum with a NaN or a pair of zeros, conversions out of range), the NEON
// form reproduces what SSE2 does. Nothing here is an estimate: division is a true division.
//
// The compiler must not fuse a multiplication and an addition into one rounding (NEON's
// intrinsics are plain vector arithmetic to GCC): the build compiles with -ffp-contract=off.

#if QRW_SIMD_NEON
using Float4 = float32x4_t;
using Int4 = int32x4_t;
using Double2 = float64x2_t;

inline Float4 load (const float* p) noexcept                 { return vld1q_f32 (p); }
inline void store (float* p, Float4 v) noexcept              { vst1q_f32 (p, v); }
inline Float4 broadcast (float x) noexcept                   { return vdupq_n_f32 (x); }
inline Float4 zero() noexcept                                { return vdupq_n_f32 (0.0f); }
inline Float4 add (Float4 a, Float4 b) noexcept              { return vaddq_f32 (a, b); }
inline Float4 sub (Float4 a, Float4 b) noexcept              { return vsubq_f32 (a, b); }
inline Float4 mul (Float4 a, Float4 b) noexcept              { return vmulq_f32 (a, b); }
inline Float4 div (Float4 a, Float4 b) noexcept              { return vdivq_f32 (a, b); }

inline Float4 bitAnd (Float4 a, Float4 b) noexcept
{
    return vreinterpretq_f32_u32 (vandq_u32 (vreinterpretq_u32_f32 (a), vreinterpretq_u32_f32 (b)));
}

inline Float4 bitOr (Float4 a, Float4 b) noexcept
{
    return vreinterpretq_f32_u32 (vorrq_u32 (vreinterpretq_u32_f32 (a), vreinterpretq_u32_f32 (b)));
}

/** The bits of b that are clear in a (SSE2's andnot: the first operand is the one inverted). */
inline Float4 bitAndNot (Float4 a, Float4 b) noexcept
{
    return vreinterpretq_f32_u32 (vbicq_u32 (vreinterpretq_u32_f32 (b), vreinterpretq_u32_f32 (a)));
}

/** All ones where a > b, else zero (false for a NaN). */
inline Float4 greaterThan (Float4 a, Float4 b) noexcept  { return vreinterpretq_f32_u32 (vcgtq_f32 (a, b)); }

/** a < b ? a : b in each lane, as SSE2's minps: b when either is NaN, and b for two zeros. */
inline Float4 minimum (Float4 a, Float4 b) noexcept      { return vbslq_f32 (vcltq_f32 (a, b), a, b); }

/** a > b ? a : b in each lane, as SSE2's maxps. */
inline Float4 maximum (Float4 a, Float4 b) noexcept      { return vbslq_f32 (vcgtq_f32 (a, b), a, b); }

/** Each lane rounded towards zero, as SSE2's cvttps2dq: INT_MIN for a NaN or a magnitude of 2^31
    or more (where NEON's conversion would saturate). */
inline Int4 truncateToInt (Float4 x) noexcept
{
    const auto inRange = vcaltq_f32 (x, vdupq_n_f32 (2147483648.0f));
    return vbslq_s32 (inRange, vcvtq_s32_f32 (x), vdupq_n_s32 (INT_MIN));
}

/** Each lane converted to the nearest float (ties to even). */
inline Float4 toFloat (Int4 n) noexcept                      { return vcvtq_f32_s32 (n); }
inline Int4 broadcastInt (int x) noexcept                    { return vdupq_n_s32 (x); }
inline Int4 add (Int4 a, Int4 b) noexcept                    { return vaddq_s32 (a, b); }
template <int bits> Int4 shiftLeft (Int4 n) noexcept         { return vshlq_n_s32 (n, bits); }
inline Float4 bitsAsFloat (Int4 n) noexcept                  { return vreinterpretq_f32_s32 (n); }

/** { a0, a2, b0, b2 } and { a1, a3, b1, b3 }. */
inline Float4 evenLanes (Float4 a, Float4 b) noexcept        { return vuzp1q_f32 (a, b); }
inline Float4 oddLanes (Float4 a, Float4 b) noexcept         { return vuzp2q_f32 (a, b); }

/** { a0, b0, a1, b1 } and { a2, b2, a3, b3 }. */
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept    { return vzip1q_f32 (a, b); }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept   { return vzip2q_f32 (a, b); }

inline Double2 load (const double* p) noexcept               { return vld1q_f64 (p); }
inline void store (double* p, Double2 v) noexcept            { vst1q_f64 (p, v); }
inline Double2 broadcast (double x) noexcept                 { return vdupq_n_f64 (x); }
inline Double2 pair (double first, double second) noexcept   { return vsetq_lane_f64 (second, vdupq_n_f64 (first), 1); }
inline Double2 add (Double2 a, Double2 b) noexcept           { return vaddq_f64 (a, b); }
inline Double2 sub (Double2 a, Double2 b) noexcept           { return vsubq_f64 (a, b); }
inline Double2 mul (Double2 a, Double2 b) noexcept           { return vmulq_f64 (a, b); }
inline double first (Double2 v) noexcept                     { return vgetq_lane_f64 (v, 0); }
inline double second (Double2 v) noexcept                    { return vgetq_lane_f64 (v, 1); }
#else
using Float4 = __m128;
using Int4 = __m128i;
using Double2 = __m128d;

inline Float4 load (const float* p) noexcept                 { return _mm_loadu_ps (p); }
inline void store (float* p, Float4 v) noexcept              { _mm_storeu_ps (p, v); }
inline Float4 broadcast (float x) noexcept                   { return _mm_set1_ps (x); }
inline Float4 zero() noexcept                                { return _mm_setzero_ps(); }
inline Float4 add (Float4 a, Float4 b) noexcept              { return _mm_add_ps (a, b); }
inline Float4 sub (Float4 a, Float4 b) noexcept              { return _mm_sub_ps (a, b); }
inline Float4 mul (Float4 a, Float4 b) noexcept              { return _mm_mul_ps (a, b); }
inline Float4 div (Float4 a, Float4 b) noexcept              { return _mm_div_ps (a, b); }
inline Float4 bitAnd (Float4 a, Float4 b) noexcept           { return _mm_and_ps (a, b); }
inline Float4 bitOr (Float4 a, Float4 b) noexcept            { return _mm_or_ps (a, b); }
inline Float4 bitAndNot (Float4 a, Float4 b) noexcept        { return _mm_andnot_ps (a, b); }
inline Float4 greaterThan (Float4 a, Float4 b) noexcept      { return _mm_cmpgt_ps (a, b); }
inline Float4 minimum (Float4 a, Float4 b) noexcept          { return _mm_min_ps (a, b); }
inline Float4 maximum (Float4 a, Float4 b) noexcept          { return _mm_max_ps (a, b); }
inline Int4 truncateToInt (Float4 x) noexcept                { return _mm_cvttps_epi32 (x); }
inline Float4 toFloat (Int4 n) noexcept                      { return _mm_cvtepi32_ps (n); }
inline Int4 broadcastInt (int x) noexcept                    { return _mm_set1_epi32 (x); }
inline Int4 add (Int4 a, Int4 b) noexcept                    { return _mm_add_epi32 (a, b); }
template <int bits> Int4 shiftLeft (Int4 n) noexcept         { return _mm_slli_epi32 (n, bits); }
inline Float4 bitsAsFloat (Int4 n) noexcept                  { return _mm_castsi128_ps (n); }
inline Float4 evenLanes (Float4 a, Float4 b) noexcept        { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)); }
inline Float4 oddLanes (Float4 a, Float4 b) noexcept         { return _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)); }
inline Float4 interleaveLow (Float4 a, Float4 b) noexcept    { return _mm_unpacklo_ps (a, b); }
inline Float4 interleaveHigh (Float4 a, Float4 b) noexcept   { return _mm_unpackhi_ps (a, b); }

inline Double2 load (const double* p) noexcept               { return _mm_loadu_pd (p); }
inline void store (double* p, Double2 v) noexcept            { _mm_storeu_pd (p, v); }
inline Double2 broadcast (double x) noexcept                 { return _mm_set1_pd (x); }
inline Double2 pair (double first, double second) noexcept   { return _mm_set_pd (second, first); }
inline Double2 add (Double2 a, Double2 b) noexcept           { return _mm_add_pd (a, b); }
inline Double2 sub (Double2 a, Double2 b) noexcept           { return _mm_sub_pd (a, b); }
inline Double2 mul (Double2 a, Double2 b) noexcept           { return _mm_mul_pd (a, b); }
inline double first (Double2 v) noexcept                     { return _mm_cvtsd_f64 (v); }
inline double second (Double2 v) noexcept                    { return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v)); }
#endif

/** ifTrue where the mask's lane is all ones, ifFalse where it is zero. */
inline Float4 select (Float4 mask, Float4 ifTrue, Float4 ifFalse) noexcept
{
    return bitOr (bitAnd (mask, ifTrue), bitAndNot (mask, ifFalse));
}

inline Float4 signBits (Float4 x) noexcept
{
    return bitAnd (x, broadcast (-0.0f));
}

/** |x|: the sign bit cleared. */
inline Float4 magnitude (Float4 x) noexcept
{
    return bitAndNot (broadcast (-0.0f), x);
}

} // namespace cp::simd
