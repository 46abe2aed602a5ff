#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace cp
{

/** A fixed whole-sample delay for up to two channels, processed in place.

    Each channel owns a ring of length + 1 samples. A step writes the new sample at the write
    position and reads the oldest one just after it, so the output lags by exactly `length`
    samples; the first `length` outputs after resize() or clear() are zeros.
*/
class SampleDelay
{
public:
    /** Sets the delay (negative lengths count as 0) and zeroes both lines. Allocates. */
    void resize (int newLength);

    /** Zeroes both lines and rewinds, keeping the length. */
    void clear() noexcept;

    /** Delays numChannels (at most 2) channels of numSamples samples in place. */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** One step of one channel: stores x and returns the sample delayed by `length`.
        Call advance() once per sample position, after all channels of that position. */
    float exchange (int channel, float x) noexcept
    {
        auto& line = lines[(std::size_t) channel];
        line[(std::size_t) writeIndex] = x;
        return line[(std::size_t) nextIndex()];
    }

    /** Moves to the next sample position. */
    void advance() noexcept { writeIndex = nextIndex(); }

    int getLength() const noexcept { return length; }

private:
    int nextIndex() const noexcept { return writeIndex == length ? 0 : writeIndex + 1; }

    int length = 0;
    int writeIndex = 0;
    std::array<std::vector<float>, 2> lines { std::vector<float> (1), std::vector<float> (1) };
};

} // namespace cp
