#include "dsp/SampleDelay.h"

#include <algorithm>
#include <cstring>

namespace cp
{

namespace
{
/** Room beyond the longest length: a steady run copies up to this many samples at once. */
constexpr int runRoom = 256;
} // namespace

void SampleDelay::prepare (int maximumLength, int crossfadeSamples, int newLength)
{
    maximum = std::max (0, maximumLength);
    size = maximum + runRoom;

    for (auto& line : lines)
        line.assign ((std::size_t) size, 0.0f);

    fadeSamples = std::max (0, crossfadeSamples);
    length = target = std::clamp (newLength, 0, maximum);
    fadePosition = -1;
    writeIndex = 0;
}

void SampleDelay::resize (int newLength)
{
    prepare (newLength, 0, newLength);
}

void SampleDelay::setLength (int newLength) noexcept
{
    target = std::clamp (newLength, 0, maximum);
}

void SampleDelay::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);

    length = target;
    fadePosition = -1;
    writeIndex = 0;
}

void SampleDelay::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    numChannels = std::min (numChannels, 2);

    for (int i = 0; i < numSamples;)
    {
        if (fadePosition < 0 && target != length)
        {
            fadeTo = target;
            fadePosition = 0;

            if (fadeSamples == 0)
            {
                length = target;
                fadePosition = -1;
            }
        }

        if (fadePosition < 0)
        {
            processSteady (channels, numChannels, i, numSamples - i);
            return;
        }

        const auto count = std::min (numSamples - i, fadeSamples - fadePosition);
        processCrossfade (channels, numChannels, i, count);
        i += count;

        if (fadePosition == fadeSamples)
        {
            length = fadeTo;
            fadePosition = -1;
        }
    }
}

void SampleDelay::processSteady (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    auto endIndex = writeIndex;

    // A run writes the block's samples at w, then reads `length` behind: where that reaches into
    // what the run has just written, it reads those samples, as one sample at a time would. A run
    // ends at either end of the line and is at most size - length long, so that what it reads
    // before w is never what it wrote.
    for (int c = 0; c < numChannels; ++c)
    {
        auto* line = lines[(std::size_t) c].data();
        auto* samples = channels[c] + start;
        auto w = writeIndex;

        for (int i = 0; i < numSamples;)
        {
            const auto r = wrap (w - length);
            const auto run = std::min ({ numSamples - i, size - w, size - r, size - length });
            std::memcpy (line + w, samples + i, (std::size_t) run * sizeof (float));

            if (length > 0)
                std::memcpy (samples + i, line + r, (std::size_t) run * sizeof (float));

            w += run;
            w = w == size ? 0 : w;
            i += run;
        }

        endIndex = w;
    }

    writeIndex = endIndex;
}

void SampleDelay::processCrossfade (float* const* channels, int numChannels, int start, int numSamples) noexcept
{
    const auto step = 1.0f / (float) fadeSamples;
    auto endIndex = writeIndex;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* line = lines[(std::size_t) c].data();
        auto* samples = channels[c] + start;
        auto w = writeIndex;

        for (int i = 0; i < numSamples; ++i)
        {
            line[w] = samples[i];
            const auto from = line[wrap (w - length)];
            const auto to = line[wrap (w - fadeTo)];
            const auto t = (float) (fadePosition + i + 1) * step;
            samples[i] = from + (to - from) * t;
            w = w + 1 == size ? 0 : w + 1;
        }

        endIndex = w;
    }

    writeIndex = endIndex;
    fadePosition += numSamples;
}

} // namespace cp
