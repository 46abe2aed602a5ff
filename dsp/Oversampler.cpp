/*
 * Raises a block to four times its rate through two half-band doublings, brings it back through
 * two halvings, then delays it by a fraction of a sample so that the total latency is whole. Each
 * filter reads a line that holds its past samples directly before the new block; the line's tail
 * moves to its front once the block is used. The raised signal travels either interleaved
 * (processUp, processDown) or straight into the down path's lines as two phases
 * (processUpToPhases, processDownFromPhases). prepare() sizes everything and must run first.
 */
#include "dsp/Oversampler.h"
#include "dsp/SimdVector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#if QRW_SIMD_X86
 #include <immintrin.h>
#endif

namespace cp
{

namespace
{
/** Splits pairs start ... numPairs of samples into their even and odd members. */
void splitPhasesFourLanes (const float* source, float* even, float* odd, int start, int numPairs) noexcept
{
    using namespace simd;
    int i = start;

    for (; i + 4 <= numPairs; i += 4)
    {
        const auto a = load (source + 2 * i);
        const auto b = load (source + 2 * i + 4);
        store (even + i, evenLanes (a, b));
        store (odd + i, oddLanes (a, b));
    }

    for (; i < numPairs; ++i)
    {
        even[i] = source[2 * (std::size_t) i];
        odd[i] = source[2 * (std::size_t) i + 1];
    }
}

#if QRW_SIMD_X86
/** The same, eight pairs at a time; returns the first pair not split. */
QRW_AVX_FUNCTION int splitPhasesAvx (const float* source, float* even, float* odd, int numPairs) noexcept
{
    int i = 0;

    for (; i + 8 <= numPairs; i += 8)
    {
        const auto a = _mm256_loadu_ps (source + 2 * i);     // s0 ... s7
        const auto b = _mm256_loadu_ps (source + 2 * i + 8); // s8 ... s15
        const auto low = _mm256_permute2f128_ps (a, b, 0x20);  // s0 ... s3 | s8 ... s11
        const auto high = _mm256_permute2f128_ps (a, b, 0x31); // s4 ... s7 | s12 ... s15
        // The shuffle picks within each 128-bit half, so the permutes first bring samples that end
        // up in the same half together: even becomes s0 s2 s4 s6 | s8 s10 s12 s14.
        _mm256_storeu_ps (even + i, _mm256_shuffle_ps (low, high, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm256_storeu_ps (odd + i, _mm256_shuffle_ps (low, high, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    return i;
}

#endif

void splitPhases ([[maybe_unused]] SimdPath path, const float* source, float* even, float* odd, int numPairs) noexcept
{
#if QRW_SIMD_X86
    const auto done = path == SimdPath::avx ? splitPhasesAvx (source, even, odd, numPairs) : 0;
#else
    const auto done = 0;
#endif
    // Of 15 pairs, AVX takes 8, the vector loop here 4 and the scalar loop 3.
    splitPhasesFourLanes (source, even, odd, done, numPairs);
}
} // namespace

//==============================================================================
void Oversampler::Line::prepare (int historyLength, int capacity)
{
    // 16 floats make a 64-byte cache line; the twin starts 8 floats (32 bytes) into one.
    constexpr std::size_t lineFloats = 16;
    const auto length = (std::size_t) (historyLength + capacity);
    // Rounding up to whole cache lines before adding half a line also keeps the twin clear of the
    // original: a length of 100 gives 112 + 8 = 120.
    const auto twinStart = (length + lineFloats - 1) / lineFloats * lineFloats + lineFloats / 2;

    history = historyLength;
    samples.assign (lineFloats + twinStart + length, 0.0f);

    // Read after assign(), which may move the buffer. An address 4 floats into a cache line gives
    // start = 12, and the outer remainder turns 16 into 0 for an aligned one. The 16 spare floats
    // cover the largest start, 15.
    const auto address = reinterpret_cast<std::uintptr_t> (samples.data());
    start = (lineFloats - address / sizeof (float) % lineFloats) % lineFloats;
    twin = (std::ptrdiff_t) twinStart;
}

void Oversampler::Line::keepHistory (int numSamples) noexcept
{
    auto* line = samples.data() + start;
    // The last `history` samples of past and block together become the next past. The ranges
    // overlap when numSamples is less than history, hence memmove. The twin stays stale until
    // refreshTwin().
    std::memmove (line, line + numSamples, (size_t) history * sizeof (float));
}

void Oversampler::Line::copyHistoryFrom (const Line& other) noexcept
{
    jassert (other.history == history);
    // Each line has its own start, which depends on where its buffer lies. Only the past is
    // copied, not a block waiting in the line or the twin.
    const auto* from = other.samples.data() + other.start;
    std::copy (from, from + history, samples.data() + start);
}

void Oversampler::Line::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
}

std::ptrdiff_t Oversampler::Line::refreshTwin (int numSamples) noexcept
{
    const auto* line = samples.data() + start;
    // The past is copied too, because the filters read back across the block's start. This has to
    // follow every filling of the block and precede the filter.
    std::copy (line, line + history + numSamples, samples.data() + start + twin);
    return twin;
}

//==============================================================================
void Oversampler::prepare (int capacity)
{
    // The transition widths and stop-band attenuations of JUCE's two-stage FIR oversampler at
    // maximum quality, written as it computes them: the first stage (base rate <-> 2x) is the
    // steeper one. An upsampler's taps carry a gain of 2 for its zero-stuffed input.
    constexpr float widthUp = 0.10f, widthDown = 0.12f;
    constexpr float stopbandUpDb = -90.0f, stopbandDownDb = -75.0f, stopbandStepDb = 10.0f;

    firstUp.design (widthUp * 0.5f, stopbandUpDb, 2.0f);
    firstDown.design (widthDown * 0.5f, stopbandDownDb, 1.0f);
    secondUp.design (widthUp, stopbandUpDb + stopbandStepDb, 2.0f);
    secondDown.design (widthDown, stopbandDownDb + stopbandStepDb, 1.0f);

    // The stages' delays at the base rate, summed in single precision as JUCE sums them, then
    // rounded up to whole samples by a fraction of at least 0.618 (a Thiran all-pass of order 1
    // is well behaved from there up).
    const auto stageLatency = [] (const HalfBandFir& up, const HalfBandFir& down)
    {
        // This is the sum of both half orders, in samples of the stage's higher rate; the divisors
        // below convert it to the base rate.
        return (float) (2 * up.getHalfOrder() + 2 * down.getHalfOrder()) * 0.5f;
    };

    auto uncompensated = 0.0f;
    uncompensated += stageLatency (firstUp, firstDown) / 2.0f;
    uncompensated += stageLatency (secondUp, secondDown) / 4.0f;

    auto fraction = 1.0f - (uncompensated - std::floor (uncompensated));

    // Half orders are odd, as design() asserts, so the total is whole or ends in one half. A total
    // of 60.5 gives 0.5, raised to 1.5, and a latency of 62; a whole total gives 1, which becomes
    // 0 and adds no delay.
    if (fraction == 1.0f)
        fraction = 0.0f;
    else if (fraction < 0.618f)
        fraction += 1.0f;

    latency = (int) std::lround (uncompensated + fraction);

    allPassDelay = (int) std::floor (fraction);
    allPassFraction = fraction - (float) allPassDelay;

    // fraction is 0 or lies between 0.618 and 1.618, so a whole part of 1 always leaves too small
    // a remainder and is folded back: 1.5 splits into 1 and 0.5, then returns to 0 and 1.5.
    if (allPassFraction < 0.618f && allPassDelay >= 1)
    {
        allPassFraction += 1.0f;
        --allPassDelay;
    }

    // 1.5 gives -0.5 / 2.5 = -0.2. Without a fraction this is 1, whose recursion would never
    // decay, so roundLatency() bypasses it.
    allPassCoefficient = (1.0f - allPassFraction) / (1.0f + allPassFraction);

    simdPath = chooseSimdPath();

    for (auto* stage : { &firstUp, &secondUp, &secondDown, &firstDown })
        stage->setSimdPath (simdPath);

    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        channel.up1.prepare (firstUp.getUpsamplerHistory(), capacity);
        // Capacities count samples at each line's own rate; a down line holds one phase, half of
        // its stage's input.
        channel.up2.prepare (secondUp.getUpsamplerHistory(), 2 * capacity);
        channel.down2Even.prepare (secondDown.getEvenHistory(), 2 * capacity);
        channel.down2Odd.prepare (secondDown.getOddHistory(), 2 * capacity);
        channel.down1Even.prepare (firstDown.getEvenHistory(), capacity);
        channel.down1Odd.prepare (firstDown.getOddHistory(), capacity);
        // The all-pass reads x[n - d - 1], so a block's first output needs d + 1 past samples.
        channel.rounding.prepare (allPassDelay + 1, capacity);
        channel.down2Output.assign ((size_t) (2 * capacity), 0.0f);
        upsampled[c].assign ((size_t) (factor * capacity), 0.0f);
    }

    reset();
}

void Oversampler::reset() noexcept
{
    for (auto& channel : channels)
    {
        for (auto* line : { &channel.up1, &channel.up2, &channel.down2Even, &channel.down2Odd,
                            &channel.down1Even, &channel.down1Odd, &channel.rounding })
            line->clear();

        channel.allPassOutput = 0.0f;
    }
}

// Lets this instance continue the down path where the other left it. Both must be prepared, with
// equal history lengths, and be between blocks, since phases waiting in the lines are not copied.
void Oversampler::copyDownStateFrom (const Oversampler& other) noexcept
{
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        const auto& source = other.channels[c];
        const auto lines = channel.downLines();
        const auto sourceLines = source.downLines();

        for (size_t i = 0; i < lines.size(); ++i)
            lines[i]->copyHistoryFrom (*sourceLines[i]);

        channel.allPassOutput = source.allPassOutput;
    }
}

// Unlike the copy, this also exchanges any block waiting in the lines, and their capacities with
// it.
void Oversampler::swapDownState (Oversampler& other) noexcept
{
    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        auto& partner = other.channels[c];
        const auto lines = channel.downLines();
        const auto partnerLines = partner.downLines();

        // A line's buffer goes with where it starts in it: swapping whole lines moves no sample.
        for (size_t i = 0; i < lines.size(); ++i)
            std::swap (*lines[i], *partnerLines[i]);

        std::swap (channel.allPassOutput, partner.allPassOutput);
    }
}

// Callers use this as an argument of the filter call, so it runs after the line is filled and
// before the kernel reads it. The four-lane kernels need no twin and are spared the copy.
std::ptrdiff_t Oversampler::twinOf (Line& line, int numSamples) noexcept
{
    return simdPath == SimdPath::avx ? line.refreshTwin (numSamples) : 0;
}

void Oversampler::upToDoubleRate (Channel& channel, const float* input, int numSamples) noexcept
{
    std::copy (input, input + numSamples, channel.up1.block());
    firstUp.upsample (channel.up1.block(), channel.up2.block(), numSamples, twinOf (channel.up1, numSamples));
    // This must wait until the filter has run, because the move overwrites the front of the line
    // it reads.
    channel.up1.keepHistory (numSamples);
}

void Oversampler::processUp (const float* const* input, int numChannels, int numSamples) noexcept
{
    // upsampled holds factor * capacity samples, so this checks numSamples against the prepared
    // capacity.
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        upToDoubleRate (channel, input[c], numSamples);
        secondUp.upsample (channel.up2.block(), getUpsampled (c), 2 * numSamples, twinOf (channel.up2, 2 * numSamples));
        channel.up2.keepHistory (2 * numSamples);
    }
}

void Oversampler::processUpToPhases (const float* const* input, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        upToDoubleRate (channel, input[c], numSamples);
        // The phases land where the first halving reads them, which saves interleaving and
        // splitting. processDownFromPhases() must use them, with the same numSamples, before the
        // next block overwrites them.
        secondUp.upsampleToPhases (channel.up2.block(), channel.down2Even.block(), channel.down2Odd.block(), 2 * numSamples,
                                   twinOf (channel.up2, 2 * numSamples));
        channel.up2.keepHistory (2 * numSamples);
    }
}

void Oversampler::processDown (float* const* output, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];
        splitPhases (simdPath, getUpsampled (c), channel.down2Even.block(), channel.down2Odd.block(), 2 * numSamples);
    }

    processDownFromPhases (output, numChannels, numSamples);
}

// For 64 base-rate samples, 128 pairs give 128 samples at the double rate; these split into 64
// pairs, which give 64 samples in `rounding`. The past of `rounding` is not moved here, since
// roundLatency() still has to read it.
void Oversampler::downToBaseRate (int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];

        secondDown.decimate (channel.down2Even.block(), channel.down2Odd.block(), channel.down2Output.data(), 2 * numSamples,
                             twinOf (channel.down2Even, 2 * numSamples));

        splitPhases (simdPath, channel.down2Output.data(), channel.down1Even.block(), channel.down1Odd.block(), numSamples);
        firstDown.decimate (channel.down1Even.block(), channel.down1Odd.block(), channel.rounding.block(), numSamples,
                            twinOf (channel.down1Even, numSamples));

        channel.down2Even.keepHistory (2 * numSamples);
        channel.down2Odd.keepHistory (2 * numSamples);
        channel.down1Even.keepHistory (numSamples);
        channel.down1Odd.keepHistory (numSamples);
    }
}

namespace
{
/** Nothing after the all-pass. */
struct NothingFollows
{
    void stereo (int, float, float) noexcept {}
    void mono (int, float) noexcept {}
};

/** A biquad per channel after the all-pass, as filterInPlace() runs it, into `filtered`. */
struct BiquadFollows
{
    BiquadFollows (const BiquadCoefficients& c, BiquadState& s, float* const* f) noexcept
        : coefficients (c), state (s), filtered (f), stereoFilter (c, s)
    {
    }

    void stereo (int n, float left, float right) noexcept
    {
        // left and right are copies, so the all-pass output already written stays unfiltered.
        stereoFilter.step (left, right);
        filtered[0][n] = left;
        filtered[1][n] = right;
        usedStereo = true;
    }

    void mono (int n, float x) noexcept
    {
        filtered[0][n] = (float) filterSample (coefficients, state.z1[0], state.z2[0], (double) x);
    }

    void finish() noexcept
    {
        // Mono steps update state directly, so storing stereoFilter after them would bring back
        // the values from before the block.
        if (usedStereo)
            stereoFilter.store (state);
    }

    const BiquadCoefficients& coefficients;
    BiquadState& state;
    float* const* filtered;
    StereoBiquad stereoFilter;
    bool usedStereo = false;
};
} // namespace

void Oversampler::processDownFromPhases (float* const* output, int numChannels, int numSamples) noexcept
{
    downToBaseRate (numChannels, numSamples);

    NothingFollows nothing;
    roundLatency (output, numChannels, numSamples, nothing);
}

void Oversampler::processDownFromPhases (float* const* output, int numChannels, int numSamples,
                                         const BiquadCoefficients& coefficients, BiquadState& state,
                                         float* const* filtered) noexcept
{
    downToBaseRate (numChannels, numSamples);

    BiquadFollows biquad { coefficients, state, filtered };
    roundLatency (output, numChannels, numSamples, biquad);
    biquad.finish();
}

template <typename Follow>
void Oversampler::roundLatency (float* const* output, int numChannels, int numSamples, Follow& follow) noexcept
{
    // y[n] = x[n - d - 1] + a * (x[n - d] - y[n - 1]), in the order JUCE's Thiran delay line
    // evaluates it (or y[n] = x[n - d] without a fraction). The recursion waits for each sum, so
    // the two channels of a stereo block run side by side, each filling the other's waits.
    const auto round = [this] (const float* x, float& previous)
    {
        // With a coefficient of -0.2, a step from 0 to 1 gives -0.2, then 1 - 0.2 * 1.2 = 0.76,
        // then 0.952, closing in on 1.
        previous = allPassFraction == 0.0f ? x[0] : x[-1] + allPassCoefficient * (x[0] - previous);
        return previous;
    };

    const auto* x0 = channels[0].rounding.block() - allPassDelay;
    auto previous0 = channels[0].allPassOutput;

    if (numChannels == 2)
    {
        const auto* x1 = channels[1].rounding.block() - allPassDelay;
        auto previous1 = channels[1].allPassOutput;

        for (int n = 0; n < numSamples; ++n)
        {
            const auto y0 = round (x0 + n, previous0);
            const auto y1 = round (x1 + n, previous1);
            output[0][n] = y0;
            output[1][n] = y1;
            follow.stereo (n, y0, y1);
        }

        channels[1].allPassOutput = previous1;
    }
    else if (numChannels == 1)
    {
        for (int n = 0; n < numSamples; ++n)
        {
            const auto y0 = round (x0 + n, previous0);
            output[0][n] = y0;
            follow.mono (n, y0);
        }
    }

    channels[0].allPassOutput = previous0;

    // Only now has the all-pass read its past for the last time. Channels outside this block keep
    // theirs unchanged.
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c].rounding.keepHistory (numSamples);
}

} // namespace cp
