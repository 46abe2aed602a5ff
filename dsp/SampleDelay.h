#pragma once

#include <array>
#include <vector>

namespace cp
{

/** A whole-sample delay for up to two channels, processed in place, whose length can change
    while it runs without a click: a new length is reached by a linear crossfade from the signal
    at the old length to the signal at the new one, over a fixed number of samples.

    The lines are sized once, in prepare(), for the longest delay; changing the length never
    allocates. At a steady length the output lags the input by exactly that many samples, with
    the same values a fixed delay gives (the first `length` outputs after prepare() or clear()
    are zeros). A length asked for during a crossfade is taken up when that one ends.
*/
class SampleDelay
{
public:
    /** Sizes the lines for lengths up to maximumLength, sets the crossfade's duration (0 jumps)
        and starts at `length` without a crossfade, the lines zeroed. Allocates. */
    void prepare (int maximumLength, int crossfadeSamples, int length);

    /** A delay of one fixed length (negative lengths count as 0), the lines zeroed. Allocates. */
    void resize (int newLength);

    /** The length to move to: clamped to 0 to the prepared maximum. */
    void setLength (int newLength) noexcept;

    /** Zeroes the lines and goes straight to the length last asked for. */
    void clear() noexcept;

    /** Delays numChannels (at most 2) channels of numSamples samples in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** The length last asked for, which the delay is at or moving to. */
    int getTargetLength() const noexcept { return target; }

    /** Whether the output differs from the input: a length above 0, or a crossfade to come. */
    bool isDelaying() const noexcept { return length > 0 || target != length; }

private:
    void processSteady (float* const* channels, int numChannels, int start, int numSamples) noexcept;
    void processCrossfade (float* const* channels, int numChannels, int start, int numSamples) noexcept;
    int wrap (int index) const noexcept { return index < 0 ? index + size : index; }

    std::array<std::vector<float>, 2> lines;
    int size = 1;           // of each line: the longest length plus room for a run of samples
    int maximum = 0;
    int length = 0;         // the length in use; during a crossfade, the one it leaves
    int target = 0;
    int fadeTo = 0;         // during a crossfade, the length it reaches
    int fadeSamples = 0;
    int fadePosition = -1;  // samples of the crossfade done, or -1 when there is none
    int writeIndex = 0;
};

} // namespace cp
