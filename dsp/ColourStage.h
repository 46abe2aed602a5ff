#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/Oversampler.h"
#include "dsp/SampleDelay.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cp
{

/** The analogue-style colour stage: a 4x-oversampled shaper with three modes.

    "Clean" (0) passes its input through a delay of exactly `latency` samples; "Warm" (1) is a
    biased tanh curve followed by a 10 Hz DC blocker; "Tape" (2) is a symmetric arctangent curve.
    The oversampler, the shaper, the clean delay and the DC blocker all run in every mode, so a
    mode switch keeps every state continuous and never changes the latency.

    NaN and infinite input samples are taken for silence; should the oversampler still produce a
    non-finite sample (finite input near the float maximum can overflow it), the oversampler and
    the DC blocker are cleared at the end of that block.
*/
class ColourStage
{
public:
    enum Mode { clean = 0, warm = 1, tape = 2 };

    /** Prepares the oversampler for blocks of up to `capacity` samples and clears all state. */
    void prepare (double sampleRate, int capacity);

    /** Processes numSamples (<= capacity) samples of 1 or 2 channels in place. */
    void process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept;

    /** The static curve of the shaper for mode and drive, as applied at the oversampled rate.
        Its slope at 0 is 1 in every mode. */
    static float shape (float x, int mode, float driveDb) noexcept;

    /** Delay of every mode in whole samples; constant once prepared. */
    int latency = 0;

private:
    struct Curve;

    Oversampler oversampler;
    SampleDelay cleanDelay;
    BiquadCoefficients dcCoefficients;
    BiquadState dcState;
    juce::AudioBuffer<float> workBuffer;
};

} // namespace cp
