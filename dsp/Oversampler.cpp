#include "dsp/Oversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

namespace cp
{

namespace
{
/** Splits numPairs pairs of samples into their even and odd members. */
void splitPhases (const float* source, float* even, float* odd, int numPairs) noexcept
{
    const auto quads = numPairs / 4;

    for (int q = 0; q < quads; ++q, source += 8, even += 4, odd += 4)
    {
        const auto a = _mm_loadu_ps (source);
        const auto b = _mm_loadu_ps (source + 4);
        _mm_storeu_ps (even, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
        _mm_storeu_ps (odd, _mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)));
    }

    for (int i = 4 * quads; i < numPairs; ++i, source += 2)
    {
        *even++ = source[0];
        *odd++ = source[1];
    }
}
} // namespace

//==============================================================================
void Oversampler::Line::prepare (int historyLength, int capacity)
{
    history = historyLength;
    samples.assign ((size_t) (historyLength + capacity), 0.0f);
}

void Oversampler::Line::keepHistory (int numSamples) noexcept
{
    std::memmove (samples.data(), samples.data() + numSamples, (size_t) history * sizeof (float));
}

void Oversampler::Line::clear() noexcept
{
    std::fill (samples.begin(), samples.end(), 0.0f);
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
        return (float) (2 * up.getHalfOrder() + 2 * down.getHalfOrder()) * 0.5f;
    };

    auto uncompensated = 0.0f;
    uncompensated += stageLatency (firstUp, firstDown) / 2.0f;
    uncompensated += stageLatency (secondUp, secondDown) / 4.0f;

    auto fraction = 1.0f - (uncompensated - std::floor (uncompensated));

    if (fraction == 1.0f)
        fraction = 0.0f;
    else if (fraction < 0.618f)
        fraction += 1.0f;

    latency = (int) std::lround (uncompensated + fraction);

    allPassDelay = (int) std::floor (fraction);
    allPassFraction = fraction - (float) allPassDelay;

    if (allPassFraction < 0.618f && allPassDelay >= 1)
    {
        allPassFraction += 1.0f;
        --allPassDelay;
    }

    allPassCoefficient = (1.0f - allPassFraction) / (1.0f + allPassFraction);

    for (size_t c = 0; c < channels.size(); ++c)
    {
        auto& channel = channels[c];
        channel.up1.prepare (firstUp.getUpsamplerHistory(), capacity);
        channel.up2.prepare (secondUp.getUpsamplerHistory(), 2 * capacity);
        channel.down2Even.prepare (secondDown.getEvenHistory(), 2 * capacity);
        channel.down2Odd.prepare (secondDown.getOddHistory(), 2 * capacity);
        channel.down1Even.prepare (firstDown.getEvenHistory(), capacity);
        channel.down1Odd.prepare (firstDown.getOddHistory(), capacity);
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

void Oversampler::processUp (const float* const* input, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];

        std::copy (input[c], input[c] + numSamples, channel.up1.block());
        firstUp.upsample (channel.up1.block(), channel.up2.block(), numSamples);
        secondUp.upsample (channel.up2.block(), getUpsampled (c), 2 * numSamples);

        channel.up1.keepHistory (numSamples);
        channel.up2.keepHistory (2 * numSamples);
    }
}

void Oversampler::processDown (float* const* output, int numChannels, int numSamples) noexcept
{
    jassert (numChannels <= maxChannels && factor * numSamples <= (int) upsampled[0].size());

    for (int c = 0; c < numChannels; ++c)
    {
        auto& channel = channels[(size_t) c];

        splitPhases (getUpsampled (c), channel.down2Even.block(), channel.down2Odd.block(), 2 * numSamples);
        secondDown.decimate (channel.down2Even.block(), channel.down2Odd.block(), channel.down2Output.data(), 2 * numSamples);

        splitPhases (channel.down2Output.data(), channel.down1Even.block(), channel.down1Odd.block(), numSamples);
        firstDown.decimate (channel.down1Even.block(), channel.down1Odd.block(), channel.rounding.block(), numSamples);

        roundLatency (channel, output[c], numSamples);

        channel.down2Even.keepHistory (2 * numSamples);
        channel.down2Odd.keepHistory (2 * numSamples);
        channel.down1Even.keepHistory (numSamples);
        channel.down1Odd.keepHistory (numSamples);
        channel.rounding.keepHistory (numSamples);
    }
}

void Oversampler::roundLatency (Channel& channel, float* output, int numSamples) const noexcept
{
    const auto* x = channel.rounding.block();

    if (allPassFraction == 0.0f)
    {
        for (int n = 0; n < numSamples; ++n)
            output[n] = x[n - allPassDelay];

        return;
    }

    // y[n] = x[n - d - 1] + a * (x[n - d] - y[n - 1]), in the order JUCE's Thiran delay line
    // evaluates it.
    auto previous = channel.allPassOutput;

    for (int n = 0; n < numSamples; ++n)
    {
        previous = x[n - allPassDelay - 1] + allPassCoefficient * (x[n - allPassDelay] - previous);
        output[n] = previous;
    }

    channel.allPassOutput = previous;
}

} // namespace cp
