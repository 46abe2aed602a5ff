#pragma once

#include "dsp/SimdPath.h"

#include <cstddef>
#include <vector>

namespace cp
{

/** One half-band equiripple FIR low-pass, used to double or halve the sample rate.

    Every other tap of a half-band filter is zero and the rest are symmetric about the centre tap,
    so only the non-zero taps are kept, folded into pairs: output n of a phase is
        sum over j of pairs[j] * (x[n - j] + x[n - halfOrder + j])
    summed in order of j, the order in which JUCE's oversampling stage sums them, so the results
    match that stage's sample for sample. The kernels read plain arrays that hold the history
    before the first new sample (no state is shifted per sample) and compute four outputs per
    SSE2 or NEON instruction, or eight per AVX instruction, a channel at a time; every output is
    summed the same way on every path.

    The AVX kernels load eight samples at every offset, and half of those loads would straddle
    two cache lines (which costs a second load). Given a twin of the input, a copy whose every
    sample lies 32 bytes further along in the 64-byte cache lines (`twin` floats away), each load
    reads whichever copy holds its eight samples within one line.
*/
class HalfBandFir
{
public:
    /** Designs the filter with JUCE's half-band equiripple method. Allocates.
        `gain` scales every tap: 2 for an upsampler, whose zero-stuffed input has half the level. */
    void design (float normalisedTransitionWidth, float stopbandDb, float gain);

    /** The instruction set of the kernels (the four-lane path, SSE2 or NEON, until set). */
    void setSimdPath (SimdPath path) noexcept { simdPath = path; }

    /** Half the filter's order: the number of past samples a phase looks back. */
    int getHalfOrder() const noexcept { return halfOrder; }

    /** The filter's latency at the higher of its two rates. */
    float getLatencyInSamples() const noexcept { return (float) halfOrder; }

    /** Past samples that upsample() reads before x[0]. */
    int getUpsamplerHistory() const noexcept { return halfOrder; }

    /** Past samples that decimate() reads before even[0] and odd[0]. */
    int getEvenHistory() const noexcept { return halfOrder; }
    int getOddHistory() const noexcept { return oddDelay; }

    /** Doubles the rate: x[0 ... numSamples) becomes y[0 ... 2 * numSamples), the even outputs
        from the folded pairs and the odd ones from the centre tap. x must hold
        getUpsamplerHistory() past samples before x[0]. */
    void upsample (const float* x, float* y, int numSamples, std::ptrdiff_t twin = 0) const noexcept;

    /** The same outputs as upsample(), kept apart as its two phases: even[i] = y[2i] and
        odd[i] = y[2i + 1]. */
    void upsampleToPhases (const float* x, float* even, float* odd, int numSamples, std::ptrdiff_t twin = 0) const noexcept;

    /** Halves the rate: the even and odd phases of the input (even[i] = u[2i], odd[i] = u[2i + 1])
        become numSamples outputs. Both must hold their history before index 0; `twin` is the even
        phase's. */
    void decimate (const float* even, const float* odd, float* y, int numSamples, std::ptrdiff_t twin = 0) const noexcept;

private:
    std::vector<float> pairs;
    float centre = 0.0f;
    int halfOrder = 0;
    int upsamplerCentreDelay = 0;
    int oddDelay = 0;
    SimdPath simdPath = fourLanePath;
};

} // namespace cp
