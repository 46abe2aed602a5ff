#pragma once

#include "dsp/HalfBandFir.h"

#include <array>
#include <cstddef>
#include <vector>

namespace cp
{

/** A 4x oversampler for one or two channels: two half-band FIR stages each way, and the latency
    rounded up to whole samples by a first-order Thiran all-pass at the base rate.

    The filters, the latency and the rounding are those of JUCE's `dsp::Oversampling` with two
    equiripple FIR stages at maximum quality and integer latency, and its output matches that
    class's. The work is done the fast way: only the non-zero taps, folded in symmetric pairs,
    polyphase at each stage's lower rate, four outputs per SSE2 instruction, with each stage's
    history kept in front of its block instead of shifted per sample. A mono block costs one
    channel.

    Usage per block: processUp() the input, change the 4x signal in place through getUpsampled(),
    then processDown() into the output.
*/
class Oversampler
{
public:
    static constexpr int factor = 4;
    static constexpr int maxChannels = 2;

    /** Designs the filters and sizes every buffer for blocks of up to `capacity` samples,
        then clears all state. Allocates. */
    void prepare (int capacity);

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

private:
    /** A stage's input: its history, then room for a block. Only the history is kept between
        blocks: it moves to the front once per block. */
    struct Line
    {
        void prepare (int historyLength, int capacity);
        float* block() noexcept { return samples.data() + history; }
        void keepHistory (int numSamples) noexcept;
        void clear() noexcept;

        std::vector<float> samples;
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
    };

    void roundLatency (Channel& channel, float* output, int numSamples) const noexcept;

    HalfBandFir firstUp, secondUp, secondDown, firstDown;
    std::array<Channel, maxChannels> channels;
    std::array<std::vector<float>, maxChannels> upsampled;

    int latency = 0;
    int allPassDelay = 0;       // whole samples before the all-pass's fraction
    float allPassFraction = 0.0f;
    float allPassCoefficient = 0.0f;
};

} // namespace cp
