/*
 * Shapes a block at four times its sample rate and brings it back down, while a copy of the dry
 * input is delayed to stay in step. prepare sizes the buffers and takes the delay from the
 * oversampler, so it must run before process. process then chooses by mode between the delayed
 * input, the shaped signal and the shaped signal behind a high-pass, and writes the result over
 * the caller's channels.
 */
#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/ColourStage.h"
#include "dsp/SampleDelay.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

namespace cp::test
{

/** The colour stage computed the plain way, as the reference for the fast one: JUCE's own
    two-stage FIR oversampler at maximum quality with integer latency, and the shaper sample by
    sample through ColourStage::shape (std::tanh and std::atan). Finite input only. */
class ReferenceColourStage
{
public:
    void prepare (double sampleRate, int capacity)
    {
        using Oversampling = juce::dsp::Oversampling<float>;
        // Two channels, and a factor given as a power of two: 2 means 2^2 = 4 times the rate.
        oversampler = std::make_unique<Oversampling> (2, 2, Oversampling::filterHalfBandFIREquiripple, true, true);
        oversampler->initProcessing ((size_t) capacity);
        latency = (int) std::lround (oversampler->getLatencyInSamples());

        // The dry path waits as long as the filters hold back the shaped one, so the modes line up
        // in time.
        cleanDelay.resize (latency);
        makeHighPass (dcCoefficients, 10.0, sampleRate);
        workBuffer.setSize (2, capacity);
        cleanBuffer.setSize (2, capacity);
        dcState.reset();
    }

    // Works in place. numChannels may be at most 2 and numSamples at most the prepared capacity,
    // the size of both buffers.
    void process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb)
    {
        // The oversampler runs on two channels even for mono input, so an unused one is silenced
        // rather than left with the last block's samples.
        for (int c = 0; c < 2; ++c)
        {
            if (c < numChannels)
                workBuffer.copyFrom (c, 0, channels[c], numSamples);
            else
                workBuffer.clear (c, 0, numSamples);
        }

        juce::dsp::AudioBlock<float> block (workBuffer.getArrayOfWritePointers(), 2, (size_t) numSamples);
        auto upsampled = oversampler->processSamplesUp (block);

        // Shapes the oversampler's own upsampled data in place, which processSamplesDown then
        // reads and filters back into workBuffer.
        for (size_t c = 0; c < upsampled.getNumChannels(); ++c)
            for (size_t i = 0; i < upsampled.getNumSamples(); ++i)
                upsampled.setSample ((int) c, (int) i, ColourStage::shape (upsampled.getSample ((int) c, (int) i), mode, driveDb));

        oversampler->processSamplesDown (block);

        // The caller's channels still hold the input here, because the shaping worked on a copy.
        for (int c = 0; c < numChannels; ++c)
            cleanBuffer.copyFrom (c, 0, channels[c], numSamples);

        cleanDelay.process (cleanBuffer.getArrayOfWritePointers(), numChannels, numSamples);

        for (int i = 0; i < numSamples; ++i)
        {
            for (int c = 0; c < numChannels; ++c)
            {
                const auto delayedInput = cleanBuffer.getSample (c, i);
                const auto shaped = workBuffer.getSample (c, i);
                // Filtered in each mode, not just in warm, so that the filter's state follows the
                // signal across a change of mode.
                const auto dcBlocked = filterSample (dcCoefficients, dcState.z1[c], dcState.z2[c], (double) shaped);

                channels[c][i] = mode == ColourStage::clean ? delayedInput
                               : mode == ColourStage::warm  ? (float) dcBlocked
                                                            : shaped;
            }
        }
    }

    int latency = 0;

private:
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler;
    SampleDelay cleanDelay;
    BiquadCoefficients dcCoefficients;
    BiquadState dcState;
    juce::AudioBuffer<float> workBuffer, cleanBuffer;
};

} // namespace cp::test
