#include "dsp/SampleDelay.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace cp
{

void SampleDelay::resize (int newLength)
{
    length = std::max (0, newLength);

    for (auto& line : lines)
        line.assign ((std::size_t) length + 1, 0.0f);

    writeIndex = 0;
}

void SampleDelay::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    writeIndex = 0;
}

void SampleDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    if (length == 0)
        return;

    numChannels = std::min (numChannels, 2);
    auto endIndex = writeIndex;

    // The same steps as exchange() and advance(), a run at a time: until the write position
    // reaches the end of the ring, each step writes at w and reads the old sample at w + 1, so a
    // run moves the ring's old samples down by one and swaps them with the block's.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* line = lines[(std::size_t) c].data();
        auto* samples = channels[c];
        auto w = writeIndex;

        for (int i = 0; i < numSamples;)
        {
            if (w == length)
            {
                line[length] = std::exchange (samples[i], line[0]);
                w = 0;
                ++i;
                continue;
            }

            const auto run = std::min (numSamples - i, length - w);
            std::memmove (line + w, line + w + 1, (std::size_t) run * sizeof (float));
            std::swap_ranges (line + w, line + w + run, samples + i);
            w += run;
            i += run;
        }

        endIndex = w;
    }

    writeIndex = endIndex;
}

} // namespace cp
