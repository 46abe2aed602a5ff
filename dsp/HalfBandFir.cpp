#include "dsp/HalfBandFir.h"

#include <juce_dsp/juce_dsp.h>

#include "dsp/SimdVector.h"

#include <cstdint>
#include <type_traits>

#if QRW_SIMD_X86
 #include <immintrin.h>
#endif

namespace cp
{

void HalfBandFir::design (float normalisedTransitionWidth, float stopbandDb, float gain)
{
    const auto designed = juce::dsp::FilterDesign<float>::designFIRLowpassHalfBandEquirippleMethod (
        normalisedTransitionWidth, stopbandDb);
    const auto* taps = designed->getRawCoefficients();

    // An order of 4k + 2: the taps next to the centre are non-zero, every second one after them.
    halfOrder = (int) designed->getFilterOrder() / 2;
    jassert (halfOrder % 2 == 1);

    pairs.clear();

    for (int k = 0; k < halfOrder; k += 2)
        pairs.push_back (taps[k] * gain);

    centre = taps[halfOrder] * gain;
    upsamplerCentreDelay = (halfOrder - 1) / 2;
    oddDelay = (halfOrder + 1) / 2;
}

namespace
{
/** The folded pairs of a filter, as the kernels read them. */
struct Folding
{
    const float* pairs;
    int numPairs;
    int halfOrder;
};

/** One folded phase at x[n]: the sum of pairs[j] * (x[n - j] + x[n - halfOrder + j]). */
inline float foldedSum (const float* x, int n, const Folding& folding) noexcept
{
    auto sum = 0.0f;

    for (int j = 0; j < folding.numPairs; ++j)
        sum += (x[n - folding.halfOrder + j] + x[n - j]) * folding.pairs[j];

    return sum;
}

//==============================================================================
// Four outputs per vector, with SSE2 or NEON.

using simd::Float4;

/** The same for x[n ... n + 4 * vectors), four outputs per vector, each summed in the same order.
    Several vectors at once keep several sums in flight. */
template <std::size_t vectors>
inline void foldedSums (const float* x, int n, const Folding& folding, Float4* sums) noexcept
{
    using namespace simd;

    for (std::size_t v = 0; v < vectors; ++v)
        sums[v] = zero();

    const auto* near = x + n;
    const auto* far = x + n - folding.halfOrder;

    for (int j = 0; j < folding.numPairs; ++j)
    {
        const auto coefficient = broadcast (folding.pairs[j]);

        for (std::size_t v = 0; v < vectors; ++v)
        {
            const auto pair = add (load (far + j + 4 * (int) v), load (near - j + 4 * (int) v));
            sums[v] = add (sums[v], mul (pair, coefficient));
        }
    }
}

/** Runs of outputs from `start`: 16 at a time (four vectors in flight), then 4 at a time, then
    one by one. */
template <typename Vectors, typename Single>
void inRuns (int start, int numSamples, Vectors&& vectors, Single&& single)
{
    int n = start;

    for (; n + 16 <= numSamples; n += 16)
        vectors (std::integral_constant<std::size_t, 4>{}, n);

    for (; n + 4 <= numSamples; n += 4)
        vectors (std::integral_constant<std::size_t, 1>{}, n);

    for (; n < numSamples; ++n)
        single (n);
}

/** Upsampler outputs start ... numSamples, written through `store` (n, even sums, odd products). */
template <typename Store>
void upsampleFourLanes (const Folding& folding, float centre, int centreDelay, const float* x, int start, int numSamples,
                   Store&& store, float* evenOut, float* oddOut, int stride) noexcept
{
    const auto centreTap = simd::broadcast (centre);

    const auto upsampleVectors = [&] (auto vectorsConstant, int n)
    {
        constexpr auto vectors = decltype (vectorsConstant)::value;
        Float4 even[vectors];
        foldedSums<vectors> (x, n, folding, even);

        for (std::size_t v = 0; v < vectors; ++v)
            store (n + 4 * (int) v, even[v], simd::mul (simd::load (x + n + 4 * (int) v - centreDelay), centreTap));
    };

    inRuns (start, numSamples, upsampleVectors, [&] (int n)
    {
        evenOut[stride * n] = foldedSum (x, n, folding);
        oddOut[stride * n] = x[n - centreDelay] * centre;
    });
}

void decimateFourLanes (const Folding& folding, float centre, int oddDelay, const float* even, const float* odd,
                        float* y, int start, int numSamples) noexcept
{
    using namespace simd;
    const auto centreTap = broadcast (centre);

    const auto decimateVectors = [&] (auto vectorsConstant, int n)
    {
        constexpr auto vectors = decltype (vectorsConstant)::value;
        Float4 folded[vectors];
        foldedSums<vectors> (even, n, folding, folded);

        for (std::size_t v = 0; v < vectors; ++v)
        {
            const auto centred = mul (load (odd + n + 4 * (int) v - oddDelay), centreTap);
            store (y + n + 4 * (int) v, add (folded[v], centred));
        }
    };

    inRuns (start, numSamples, decimateVectors, [&] (int n)
    {
        y[n] = foldedSum (even, n, folding) + odd[n - oddDelay] * centre;
    });
}

#if QRW_SIMD_X86
//==============================================================================
// AVX: eight outputs per vector, each summed exactly as above. Accumulators are named values,
// not arrays, so that they stay in registers.

QRW_AVX_INLINE __m256 foldedTerm (const float* far, const float* near, __m256 coefficient, __m256 sum) noexcept
{
    const auto pair = _mm256_add_ps (_mm256_loadu_ps (far), _mm256_loadu_ps (near));
    return _mm256_add_ps (sum, _mm256_mul_ps (pair, coefficient));
}

/** Where p lies in its 64-byte cache line, in floats: 0 ... 15. */
inline int placeInLine (const float* p) noexcept
{
    return (int) (reinterpret_cast<std::uintptr_t> (p) / sizeof (float) % 16);
}

/** p, or its twin when eight floats from p would straddle two 64-byte lines. */
inline const float* withinOneLine (const float* p, std::ptrdiff_t twin) noexcept
{
    return placeInLine (p) > 8 ? p + twin : p;
}

/** Runs of outputs: 32 at a time (four vectors in flight), then 8 at a time; each run's sums go
    to finish (n, sums of outputs n ... n + 8). Returns the first output not computed. */
template <typename Finish>
QRW_AVX_INLINE int avxRuns (const float* x, std::ptrdiff_t twin, const Folding& folding, int numSamples,
                            const Finish& finish) noexcept
{
    int n = 0;

    for (; n + 32 <= numSamples; n += 32)
    {
        const auto* near = x + n;
        const auto* far = x + n - folding.halfOrder;
        auto s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps(), s2 = _mm256_setzero_ps(), s3 = _mm256_setzero_ps();

        // Vectors 0 and 2 start at the same place in a cache line, and so do 1 and 3, 8 floats
        // (half a line) away: one of each pair reads the line, the other the twin. Which one
        // changes only every 8 steps of j (far moves up a float a step, near down), so the pairs
        // go in runs of steps that read the same copies.
        for (int j = 0; j < folding.numPairs;)
        {
            const auto farPlace = placeInLine (far + j), nearPlace = placeInLine (near - j);
            const auto steps = std::min (folding.numPairs - j, std::min (8 - farPlace % 8, nearPlace % 8 + 1));
            const auto* farFirst = far + j + (farPlace >= 8 ? twin : 0);
            const auto* farSecond = far + j + 8 + (farPlace >= 8 ? 0 : twin);
            const auto* nearFirst = near - j + (nearPlace >= 8 ? twin : 0);
            const auto* nearSecond = near - j + 8 + (nearPlace >= 8 ? 0 : twin);
            const auto* pairs = folding.pairs + j;

            for (int k = 0; k < steps; ++k)
            {
                const auto coefficient = _mm256_set1_ps (pairs[k]);
                s0 = foldedTerm (farFirst + k, nearFirst - k, coefficient, s0);
                s1 = foldedTerm (farSecond + k, nearSecond - k, coefficient, s1);
                s2 = foldedTerm (farFirst + 16 + k, nearFirst + 16 - k, coefficient, s2);
                s3 = foldedTerm (farSecond + 16 + k, nearSecond + 16 - k, coefficient, s3);
            }

            j += steps;
        }

        finish (n, s0);
        finish (n + 8, s1);
        finish (n + 16, s2);
        finish (n + 24, s3);
    }

    for (; n + 8 <= numSamples; n += 8)
    {
        const auto* near = x + n;
        const auto* far = x + n - folding.halfOrder;
        auto s0 = _mm256_setzero_ps();

        for (int j = 0; j < folding.numPairs; ++j)
            s0 = foldedTerm (withinOneLine (far + j, twin), withinOneLine (near - j, twin), _mm256_set1_ps (folding.pairs[j]), s0);

        finish (n, s0);
    }

    return n;
}

/** Upsampler outputs, interleaved: y[2n] the folded sum, y[2n + 1] the centre tap's product. */
struct InterleavedOutputs
{
    const float* x;
    float* y;
    float centre;
    int centreDelay;

    QRW_AVX_INLINE void operator() (int n, __m256 even) const noexcept
    {
        const auto odd = _mm256_mul_ps (_mm256_loadu_ps (x + n - centreDelay), _mm256_set1_ps (centre));
        const auto low = _mm256_unpacklo_ps (even, odd);  // e0 o0 e1 o1 | e4 o4 e5 o5
        const auto high = _mm256_unpackhi_ps (even, odd); // e2 o2 e3 o3 | e6 o6 e7 o7
        _mm256_storeu_ps (y + 2 * n, _mm256_permute2f128_ps (low, high, 0x20));
        _mm256_storeu_ps (y + 2 * n + 8, _mm256_permute2f128_ps (low, high, 0x31));
    }
};

/** Upsampler outputs as their two phases. */
struct PhaseOutputs
{
    const float* x;
    float* even;
    float* odd;
    float centre;
    int centreDelay;

    QRW_AVX_INLINE void operator() (int n, __m256 sums) const noexcept
    {
        _mm256_storeu_ps (even + n, sums);
        _mm256_storeu_ps (odd + n, _mm256_mul_ps (_mm256_loadu_ps (x + n - centreDelay), _mm256_set1_ps (centre)));
    }
};

/** Decimator outputs: the folded sum of the even phase plus the odd phase's centre product. */
struct DecimatedOutputs
{
    const float* odd;
    float* y;
    float centre;
    int oddDelay;

    QRW_AVX_INLINE void operator() (int n, __m256 folded) const noexcept
    {
        const auto centred = _mm256_mul_ps (_mm256_loadu_ps (odd + n - oddDelay), _mm256_set1_ps (centre));
        _mm256_storeu_ps (y + n, _mm256_add_ps (folded, centred));
    }
};

QRW_AVX_FUNCTION int upsampleAvx (const Folding& folding, std::ptrdiff_t twin, const InterleavedOutputs& outputs,
                                   int numSamples) noexcept
{
    return avxRuns (outputs.x, twin, folding, numSamples, outputs);
}

QRW_AVX_FUNCTION int upsampleToPhasesAvx (const Folding& folding, std::ptrdiff_t twin, const PhaseOutputs& outputs,
                                          int numSamples) noexcept
{
    return avxRuns (outputs.x, twin, folding, numSamples, outputs);
}

QRW_AVX_FUNCTION int decimateAvx (const Folding& folding, const float* even, std::ptrdiff_t twin,
                                  const DecimatedOutputs& outputs, int numSamples) noexcept
{
    return avxRuns (even, twin, folding, numSamples, outputs);
}
#endif
} // namespace

//==============================================================================
void HalfBandFir::upsample (const float* x, float* y, int numSamples, [[maybe_unused]] std::ptrdiff_t twin) const noexcept
{
    const Folding folding { pairs.data(), (int) pairs.size(), halfOrder };
#if QRW_SIMD_X86
    const auto done = simdPath == SimdPath::avx ? upsampleAvx (folding, twin, InterleavedOutputs { x, y, centre, upsamplerCentreDelay }, numSamples) : 0;
#else
    const auto done = 0; // aarch64: NEON computes every output, and no twin is read
#endif

    upsampleFourLanes (folding, centre, upsamplerCentreDelay, x, done, numSamples,
                       [y] (int n, Float4 even, Float4 odd)
                       {
                           simd::store (y + 2 * n, simd::interleaveLow (even, odd));
                           simd::store (y + 2 * n + 4, simd::interleaveHigh (even, odd));
                       },
                       y, y + 1, 2);
}

void HalfBandFir::upsampleToPhases (const float* x, float* even, float* odd, int numSamples, [[maybe_unused]] std::ptrdiff_t twin) const noexcept
{
    const Folding folding { pairs.data(), (int) pairs.size(), halfOrder };
#if QRW_SIMD_X86
    const auto done = simdPath == SimdPath::avx ? upsampleToPhasesAvx (folding, twin, PhaseOutputs { x, even, odd, centre, upsamplerCentreDelay }, numSamples) : 0;
#else
    const auto done = 0; // aarch64: NEON computes every output, and no twin is read
#endif

    upsampleFourLanes (folding, centre, upsamplerCentreDelay, x, done, numSamples,
                       [even, odd] (int n, Float4 sums, Float4 products)
                       {
                           simd::store (even + n, sums);
                           simd::store (odd + n, products);
                       },
                       even, odd, 1);
}

void HalfBandFir::decimate (const float* even, const float* odd, float* y, int numSamples, [[maybe_unused]] std::ptrdiff_t twin) const noexcept
{
    const Folding folding { pairs.data(), (int) pairs.size(), halfOrder };
#if QRW_SIMD_X86
    const auto done = simdPath == SimdPath::avx ? decimateAvx (folding, even, twin, DecimatedOutputs { odd, y, centre, oddDelay }, numSamples) : 0;
#else
    const auto done = 0; // aarch64: NEON computes every output, and no twin is read
#endif

    decimateFourLanes (folding, centre, oddDelay, even, odd, y, done, numSamples);
}

} // namespace cp
