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
    Every mode has the same latency, and a mode switch finds every state where it would be had the
    oversampler, the shaper (Warm's curve while Clean) and the DC blocker run all along:

    - in Warm and Tape they run on every block, the DC blocker included;
    - in Clean they run one block behind, over the kept input: each Clean block first runs them
      over the block before it, and the first Warm or Tape block after Clean over the last Clean
      block, so that they go on from the same state, bit for bit. No block does the colour work of
      more than itself and the block before it, however long Clean lasted; Clean costs about what
      Warm costs.

    NaN and infinite input samples are taken for silence; should the oversampler still produce a
    non-finite sample (finite input near the float maximum can overflow it), the oversampler and
    the DC blocker are cleared at the end of that block (of that part of a catch-up).
*/
class ColourStage
{
public:
    enum Mode { clean = 0, warm = 1, tape = 2 };

    /** Prepares the oversampler for blocks of up to `capacity` samples and clears all state.
        Allocates. */
    void prepare (double sampleRate, int capacity);

    /** Processes numSamples (<= capacity) samples of 1 or 2 channels in place. Keep the channel
        count from one block to the next (prepare again to change it). `driveDb` is at least 0. */
    void process (float* const* channels, int numChannels, int numSamples, int mode, float driveDb) noexcept;

    /** The static curve of the shaper for mode and drive, as applied at the oversampled rate.
        Its slope at 0 is 1 in every mode. */
    static float shape (float x, int mode, float driveDb) noexcept;

    /** The instruction set of the oversampler and the shaper since prepare(). */
    SimdPath getSimdPath() const noexcept { return oversampler.getSimdPath(); }

    /** The most samples a catch-up runs over: one block of the largest size. Clean runs of any
        length, shorter or longer than this, continue exactly. */
    int getCatchUpWindow() const noexcept { return capacity; }

    /** How many input samples the colour path ran over in the last process() call: the block's
        own in Warm and Tape, plus those of a catch-up. */
    int getLastColourPathSamples() const noexcept { return lastColourPathSamples; }

    /** For tests: with true, Clean runs the oversampler, the shaper and the DC blocker on every
        block, as Warm and Tape do, instead of catching up when it ends. */
    void setRunsColourPathInClean (bool shouldRun) noexcept { runsColourPathInClean = shouldRun; }

    /** Delay of every mode in whole samples; constant once prepared. */
    int latency = 0;

private:
    struct Curve;

    /** Oversampler, shaper and DC blocker over numSamples input samples. The output of `mode`
        goes to `output` unless it is null (or the mode is Clean). */
    void runColourPath (const float* const* input, float* const* output, int numChannels, int numSamples,
                        int mode, float driveDb) noexcept;

    /** Runs the colour path over the skipped Clean samples, which the history holds just before
        its latest `newer` samples. */
    void catchUp (int numChannels, int newer) noexcept;

    Oversampler oversampler;
    SampleHistory history;
    BiquadCoefficients dcCoefficients;
    BiquadState dcState;
    juce::AudioBuffer<float> workBuffer; // the shaped signal, then the DC blocker's output
    int capacity = 0;
    int lastColourPathSamples = 0;
    int skipped = 0;            // Clean samples since the colour path last ran: the last block's
    float skippedDriveDb = 0.0f; // the drive of those samples
    bool runsColourPathInClean = false;
};

} // namespace cp
