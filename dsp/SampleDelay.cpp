#include "dsp/SampleDelay.h"

#include <algorithm>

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

    for (int i = 0; i < numSamples; ++i)
    {
        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = exchange (c, channels[c][i]);

        advance();
    }
}

} // namespace cp
