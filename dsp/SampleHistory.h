#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace cp
{

/** The latest samples of up to two channels, each channel's readable as one contiguous run.

    Each channel keeps a ring of `length` samples twice over, the second copy right after the
    first, so that the latest `count` samples (for any count up to the length) always lie side by
    side in memory and are read in place, however the ring has turned.
*/
class SampleHistory
{
public:
    /** Keeps the latest `newLength` samples (at least 1), all zero to begin with. Allocates. */
    void resize (int newLength);

    /** Sets every kept sample to zero. */
    void clear() noexcept;

    /** Appends numSamples (at most the length) samples to each of numChannels (1 or 2) channels.
        The other channel's history, if any, is then out of step: keep the channel count. */
    void write (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** The latest `count` (at most the length) samples of a channel, oldest first. */
    const float* latest (int channel, int count) const noexcept
    {
        const auto start = position >= count ? position - count : position - count + length;
        return lines[(std::size_t) channel].data() + start;
    }

    int getLength() const noexcept { return length; }

private:
    std::array<std::vector<float>, 2> lines;
    int length = 0;
    int position = 0; // where the next sample goes, 0 ... length - 1
};

} // namespace cp
