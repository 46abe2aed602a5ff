/*
 * Keeps recent samples by writing each block into both halves of a doubled line, at one position
 * that the channels share.
 */
#include "dsp/SampleHistory.h"

#include <algorithm>
#include <cstring>

namespace cp
{

void SampleHistory::resize (int newLength)
{
    // At least 1, since write() takes the position modulo the length.
    length = std::max (1, newLength);

    for (auto& line : lines)
        line.assign (2 * (std::size_t) length, 0.0f);

    position = 0;
}

void SampleHistory::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    position = 0;
}

void SampleHistory::write (const float* const* channels, int numChannels, int numSamples) noexcept
{
    // Up to the ring's end, then from its start; each run goes into both copies.
    const auto first = std::min (numSamples, length - position);

    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        auto* line = lines[(std::size_t) c].data();
        const auto* source = channels[c];

        for (auto* copy : { line, line + length })
        {
            std::memcpy (copy + position, source, (std::size_t) first * sizeof (float));
            // With length 8, position 6 and 5 samples, 2 go to slots 6 and 7, the other 3 to slots
            // 0 to 2.
            std::memcpy (copy, source + first, (std::size_t) (numSamples - first) * sizeof (float));
        }
    }

    // Moved once, after the loop, so both channels start at the same slot.
    position = (position + numSamples) % length;
}

} // namespace cp
