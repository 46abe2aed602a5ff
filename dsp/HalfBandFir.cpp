#include "dsp/HalfBandFir.h"

#include <juce_dsp/juce_dsp.h>

#include <emmintrin.h>
#include <type_traits>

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
/** One folded phase at x[n]: the sum of pairs[j] * (x[n - j] + x[n - halfOrder + j]). */
inline float foldedSum (const float* x, int n, const std::vector<float>& pairs, int halfOrder) noexcept
{
    auto sum = 0.0f;

    for (int j = 0; j < (int) pairs.size(); ++j)
        sum += (x[n - halfOrder + j] + x[n - j]) * pairs[(size_t) j];

    return sum;
}

/** The same for x[n ... n + 4 * lanes), four outputs per vector, each summed in the same order.
    Several vectors at once keep several sums in flight. */
template <std::size_t vectors>
inline void foldedSums (const float* x, int n, const std::vector<float>& pairs, int halfOrder, __m128* sums) noexcept
{
    for (std::size_t v = 0; v < vectors; ++v)
        sums[v] = _mm_setzero_ps();

    const auto* near = x + n;
    const auto* far = x + n - halfOrder;

    for (int j = 0; j < (int) pairs.size(); ++j)
    {
        const auto coefficient = _mm_set1_ps (pairs[(size_t) j]);

        for (std::size_t v = 0; v < vectors; ++v)
        {
            const auto pair = _mm_add_ps (_mm_loadu_ps (far + j + 4 * (int) v), _mm_loadu_ps (near - j + 4 * (int) v));
            sums[v] = _mm_add_ps (sums[v], _mm_mul_ps (pair, coefficient));
        }
    }
}
/** Runs of outputs: 16 at a time (four vectors in flight), then 4 at a time, then one by one. */
template <typename Vectors, typename Single>
void inRuns (int numSamples, Vectors&& vectors, Single&& single)
{
    int n = 0;

    for (; n + 16 <= numSamples; n += 16)
        vectors (std::integral_constant<std::size_t, 4>{}, n);

    for (; n + 4 <= numSamples; n += 4)
        vectors (std::integral_constant<std::size_t, 1>{}, n);

    for (; n < numSamples; ++n)
        single (n);
}
} // namespace

void HalfBandFir::upsample (const float* x, float* y, int numSamples) const noexcept
{
    const auto centreTap = _mm_set1_ps (centre);

    const auto upsampleVectors = [&] (auto vectorsConstant, int n)
    {
        constexpr auto vectors = decltype (vectorsConstant)::value;
        __m128 even[vectors];
        foldedSums<vectors> (x, n, pairs, halfOrder, even);

        for (std::size_t v = 0; v < vectors; ++v)
        {
            const auto odd = _mm_mul_ps (_mm_loadu_ps (x + n + 4 * (int) v - upsamplerCentreDelay), centreTap);
            _mm_storeu_ps (y + 2 * (n + 4 * (int) v), _mm_unpacklo_ps (even[v], odd));
            _mm_storeu_ps (y + 2 * (n + 4 * (int) v) + 4, _mm_unpackhi_ps (even[v], odd));
        }
    };

    inRuns (numSamples, upsampleVectors, [&] (int n)
    {
        y[2 * n] = foldedSum (x, n, pairs, halfOrder);
        y[2 * n + 1] = x[n - upsamplerCentreDelay] * centre;
    });
}

void HalfBandFir::decimate (const float* even, const float* odd, float* y, int numSamples) const noexcept
{
    const auto centreTap = _mm_set1_ps (centre);

    const auto decimateVectors = [&] (auto vectorsConstant, int n)
    {
        constexpr auto vectors = decltype (vectorsConstant)::value;
        __m128 folded[vectors];
        foldedSums<vectors> (even, n, pairs, halfOrder, folded);

        for (std::size_t v = 0; v < vectors; ++v)
        {
            const auto centred = _mm_mul_ps (_mm_loadu_ps (odd + n + 4 * (int) v - oddDelay), centreTap);
            _mm_storeu_ps (y + n + 4 * (int) v, _mm_add_ps (folded[v], centred));
        }
    };

    inRuns (numSamples, decimateVectors, [&] (int n)
    {
        y[n] = foldedSum (even, n, pairs, halfOrder) + odd[n - oddDelay] * centre;
    });
}

} // namespace cp
