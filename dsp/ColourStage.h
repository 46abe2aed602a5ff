#pragma once

#include "dsp/BiquadCoefficients.h"
#include "dsp/Oversampler.h"
#include "dsp/SampleHistory.h"
#include "dsp/SimdPath.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace cp
{

/** The analogue-style colour stage: a 4x-oversampled shaper with three modes.

    "Clean" (0) passes its input through a delay of exactly `latency` samples; "Warm" (1) is a
    biased tanh curve followed by a 10 Hz DC blocker; "Tape" (2) is a symmetric arctangent curve.
    Every mode has the same latency. The oversampler, the shaper and the DC blocker run on every
    block, in Clean with Warm's curve, so that every mode finds them where they would be had it
    run all along.

    A mode switch crossfades from the old mode's output to the new one's over `fadeSeconds`
    (linearly: the modes' outputs are the same signal shaped differently). The new mode starts
    from the state the old one leaves, so once the fade is over, the samples are those of a switch
    without a fade. While it lasts, the old mode runs on where it needs state of its own (Tape
    against Warm or Clean): a second oversampler, of which only the downward half is used, takes
    the same 4x signal down through the old mode's curve. A switch back to the old mode during a
    fade turns the fade round; a switch to the third mode waits for the fade to end.

    NaN and infinite input samples are taken for silence; should the oversampler still produce a
    non-finite sample (finite input near the float maximum can overflow it), the oversampler and
    the DC blocker are cleared at the end of that block.
*/
class ColourStage
{
public:
    enum Mode { clean = 0, warm = 1, tape = 2 };

    /** How long a mode switch fades, unless prepare() is told otherwise. */
    static constexpr double defaultFadeSeconds = 0.01;

    /** Prepares the oversampler for blocks of up to `capacity` samples and clears all state; the
        first block takes its mode without a fade. A fade of 0 seconds switches at once. Allocates. */
    void prepare (double sampleRate, int capacity, double fadeSeconds = defaultFadeSeconds);

    /** Processes numSamples (<= capacity) samples of 1 or 2 channels in place. Keep the channel
        count from one block to the next (prepare again to change it). `driveDb` is at least 0. */
    void process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept;

    /** The static curve of the shaper for mode and drive, as applied at the oversampled rate.
        Its slope at 0 is 1 in every mode. */
    static float shape (float x, int mode, float driveDb) noexcept;

    /** The instruction set of the oversampler and the shaper since prepare(). */
    SimdPath getSimdPath() const noexcept { return oversampler.getSimdPath(); }

    /** The length of a switch's fade in samples. */
    int getFadeLength() const noexcept { return fadeLength; }

    /** True while the output fades from one mode to another: for fadeLength - 1 samples after a
        switch, with the new mode's share rising 1 / fadeLength a sample. */
    bool isFading() const noexcept { return fadePosition < fadeLength - 1; }

    /** Delay of every mode in whole samples; constant once prepared. */
    int latency = 0;

private:
    struct Curve;

    /** The oversampler's downward half and the DC blocker through one curve: its shaped and
        DC-blocked outputs at the base rate. */
    struct Outputs
    {
        float* shaped[2] {};
        float* dcBlocked[2] {};
    };

    /** Takes a new mode at the start of a block: begins, turns round or defers a fade. */
    void switchTo (int mode) noexcept;

    /** Shapes the 4x phases of `from` with the curve of `mode` and takes them down into `into`. */
    static void shapeAndTakeDown (Oversampler& from, BiquadState& dcState, const BiquadCoefficients& dcCoefficients,
                                  const Outputs& into, int numChannels, int numSamples, int mode, float driveDb) noexcept;

    /** A mode's output for this block: the delayed input in Clean, else the path's own output. */
    const float* outputOf (int mode, const Outputs& path, int channel, int numSamples) const noexcept;

    /** The curve a mode's path runs: Clean's path keeps Warm's curve going. */
    static int curveOf (int mode) noexcept { return mode == tape ? tape : warm; }

    Oversampler oversampler;        // up, and down through the current mode's curve
    Oversampler fadingOversampler;  // down through the fading mode's curve, while it needs its own
    BiquadCoefficients dcCoefficients;
    BiquadState dcState, fadingDcState;
    SampleHistory history;          // the input, for Clean's delay
    juce::AudioBuffer<float> workBuffer; // both paths' shaped and DC-blocked outputs
    int capacity = 0;

    int currentMode = -1;           // the mode faded to, or playing; -1 until the first block
    int fadingMode = clean;         // the mode faded from
    int deferredMode = -1;          // a switch that waits for the fade to end
    bool fadingHasOwnPath = false;  // the fading mode runs through fadingOversampler
    int fadeLength = 0;
    int fadePosition = 0;           // samples of the fade done; at least fadeLength - 1 when none
};

} // namespace cp
