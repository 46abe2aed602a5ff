#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/HalfBandFir.h"
#include "dsp/SimdPath.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cp
{

/** A 4x oversampler for one or two channels: two half-band FIR stages each way, and the latency
    rounded up to whole samples by a first-order Thiran all-pass at the base rate.

    The filters, the latency and the rounding are those of JUCE's `dsp::Oversampling` with two
    equiripple FIR stages at maximum quality and integer latency, and its output matches that
    class's. The work is done the fast way: only the non-zero taps, folded in symmetric pairs,
    polyphase at each stage's lower rate, four outputs per SSE2 or NEON instruction or eight per AVX
    instruction (the path is chosen at prepare(); both give the same samples), with each stage's
    history kept in front of its block instead of shifted per sample. A mono block costs one
    channel.

    Usage per block: processUp() the input, change the 4x signal in place through getUpsampled(),
    then processDown() into the output. Or, when every 4x sample is changed on its own (a static
    curve), processUpToPhases(), change both phases of the 4x signal through getUpsampledPhase(),
    then processDownFromPhases(): the same samples without interleaving the 4x signal and
    splitting it again.
*/
class Oversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maxChannels = 2;

    /** Designs the filters, sizes every buffer for blocks of up to `capacity` samples, takes the
        SIMD path that chooseSimdPath() gives, then clears all state. Allocates. */
    void prepare (int capacity);

    /** The instruction set that the filters use since prepare(). */
    SimdPath getSimdPath() const noexcept { return simdPath; }

    /** Clears all state. */
    void reset() noexcept;

    /** The whole delay from input to output, in samples at the base rate (after the rounding). */
    int getLatencySamples() const noexcept { return latency; }

    /** Brings numChannels (1 or 2) channels of numSamples (<= capacity) samples up to 4x. */
    void processUp (const float* const* input, int numChannels, int numSamples) noexcept;

    /** The 4x signal of a channel after processUp(): factor * numSamples samples. */
    float* getUpsampled (int channel) noexcept { return upsampled[(std::size_t) channel].data(); }

    /** Brings the (processed) 4x signal back down into numSamples samples per channel. */
    void processDown (float* const* output, int numChannels, int numSamples) noexcept;

    /** As processUp(), leaving the 4x signal as its even and odd samples. */
    void processUpToPhases (const float* const* input, int numChannels, int numSamples) noexcept;

    /** Phase 0 (the even samples) or 1 (the odd ones) of a channel's 4x signal after
        processUpToPhases(): 2 * numSamples samples. */
    float* getUpsampledPhase (int channel, int phase) noexcept
    {
        auto& lines = channels[(std::size_t) channel];
        return phase == 0 ? lines.down2Even.block() : lines.down2Odd.block();
    }

    /** Makes the downward half's state (both stages down and the all-pass) that of `other`,
        prepared for the same capacity: from here on, the same phases give the same output as
        `other` would give. Lets a second oversampler take the 4x signal of a first one, changed
        in another way, down from where the first one stands. */
    void copyDownStateFrom (const Oversampler& other) noexcept;

    /** Exchanges the downward half's state with that of `other`, prepared for the same
        capacity. */
    void swapDownState (Oversampler& other) noexcept;

    /** As processDown(), from the phases after processUpToPhases(). */
    void processDownFromPhases (float* const* output, int numChannels, int numSamples) noexcept;

    /** The same, and each output sample also goes through a biquad per channel (`state` holds
        both channels' state) into `filtered`, in the loop that rounds the latency: the all-pass
        and the biquad are both recursive, and side by side each fills the other's waits. */
    void processDownFromPhases (float* const* output, int numChannels, int numSamples,
                                const BiquadCoefficients& coefficients, BiquadState& state,
                                float* const* filtered) noexcept;

private:
    /** A stage's input: its history, then room for a block. Only the history is kept between
        blocks: it moves to the front once per block. The line starts on a cache line, and its
        twin (for the AVX filters, see HalfBandFir) 32 bytes into one. */
    struct Line
    {
        void prepare (int historyLength, int capacity);
        float* block() noexcept { return samples.data() + start + history; }
        void keepHistory (int numSamples) noexcept;
        void copyHistoryFrom (const Line& other) noexcept;
        void clear() noexcept;

        /** Copies the history and the first numSamples samples of the block into the twin;
            returns the distance from a sample to its twin, in samples. */
        std::ptrdiff_t refreshTwin (int numSamples) noexcept;

        std::vector<float> samples; // the line and its twin, with room to place them
        std::size_t start = 0;      // where the line starts
        std::ptrdiff_t twin = 0;    // from the line to its twin
        int history = 0;
    };

    struct Channel
    {
        Line up1, up2;                       // the input, and the 2x signal after the first stage
        Line down2Even, down2Odd;            // the 4x signal's two phases
        Line down1Even, down1Odd;            // the 2x signal's two phases
        Line rounding;                       // the base-rate signal before the all-pass
        std::vector<float> down2Output;      // the 2x signal before it is split into phases
        float allPassOutput = 0.0f;

        /** The lines of the downward half, which copyDownStateFrom() and swapDownState() take. */
        auto downLines() noexcept { return std::array { &down2Even, &down2Odd, &down1Even, &down1Odd, &rounding }; }
        auto downLines() const noexcept { return std::array { &down2Even, &down2Odd, &down1Even, &down1Odd, &rounding }; }
    };

    /** The first stage up, into the 2x signal of up2, keeping the input's history. */
    void upToDoubleRate (Channel& channel, const float* input, int numSamples) noexcept;

    /** On the AVX path, refreshes the line's twin for numSamples new samples and returns its
        distance; 0 (no twin) on the four-lane paths. */
    std::ptrdiff_t twinOf (Line& line, int numSamples) noexcept;

    /** Both stages down, into the base-rate signal of `rounding`, keeping their histories. */
    void downToBaseRate (int numChannels, int numSamples) noexcept;

    /** The all-pass from `rounding` into output, each sample then handed to `follow`. */
    template <typename Follow>
    void roundLatency (float* const* output, int numChannels, int numSamples, Follow& follow) noexcept;

    HalfBandFir firstUp, secondUp, secondDown, firstDown;
    std::array<Channel, maxChannels> channels;
    std::array<std::vector<float>, maxChannels> upsampled;

    SimdPath simdPath = fourLanePath;
    int latency = 0;
    int allPassDelay = 0;       // whole samples before the all-pass's fraction
    float allPassFraction = 0.0f;
    float allPassCoefficient = 0.0f;
};

} // namespace cp
