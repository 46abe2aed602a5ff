#pragma once

#include "dsp/BiquadCoefficients.h"

#include <array>

namespace cp
{

/** What the detector measures over time: the peak of each control interval, or the root mean
    square over the last `rmsWindowTicks` control intervals (10 ms). */
enum class Detection
{
    peak,
    rms
};

/** What the compressor needs from the parameters for one block. */
struct CompressorSettings
{
    float thresholdDb = -18.0f;
    float ratio = 3.0f;
    float attackMs = 10.0f;
    float releaseMs = 150.0f;
    float kneeDb = 6.0f;
    float makeupDb = 0.0f;    // manual plus automatic make-up
    float stereoLink = 1.0f;  // 0 = independent channels, 1 = fully linked
    float sidechainHz = 0.0f; // detector high-pass cut-off; below 20 Hz the filter is off
    Detection detection = Detection::peak;
};

/** Where the detector listens for one block, and where it leaves what it heard. */
struct DetectorRouting
{
    const float* const* key = nullptr; // key channels heard instead of the compressed ones, or nullptr
    int numKeyChannels = 0;            // 1 or 2: a mono key drives every channel's gain
    float* const* heard = nullptr;     // if set, receives the detector's input after the high-pass, per detector channel
};

/** The static curve: gain change in dB (0 or negative for ratio >= 1) for a detector level,
    with a quadratic knee of full width kneeDb centred on the threshold. */
double computeGainDb (double levelDb, double thresholdDb, double ratio, double kneeDb) noexcept;

/** Automatic make-up: half the reduction the static curve applies to a 0 dBFS peak, 0 to 12 dB. */
double autoMakeupDb (double thresholdDb, double ratio, double kneeDb) noexcept;

/** Feed-forward, stereo-linked compressor.

    The detector measures each channel (optionally through the side-chain high-pass; from an
    external key when one is routed to it, whose channels are linked like the main ones): the
    peak of each control interval of about 1 ms, or the RMS over the last ten of them. Once every
    interval it blends each channel's level with the louder one by the stereo link and moves the
    channel's envelope toward the static curve's target with the attack or release coefficient.
    The gain derived from the envelope and the make-up is smoothed per sample by a 1 ms one-pole
    and applied in place.

    The detector takes NaN and infinite samples for silence, and every state that still ends a
    block non-finite starts again from its prepared value, so the compressor recovers as soon
    as its input and settings are finite again.
*/
class Compressor
{
public:
    /** Clears all detector, envelope and filter state for a new sample rate. */
    void prepare (double newSampleRate) noexcept;

    /** Compresses numSamples samples of numChannels (1 or 2) channels in place. The detector hears
        those channels, or the key of `routing` when it has one. */
    void process (float* const* channels, int numChannels, int numSamples,
                  const CompressorSettings& settings, const DetectorRouting& routing = {}) noexcept;

    /** The control intervals that the RMS detector averages over: 10 ms at any rate. */
    static constexpr int rmsWindowTicks = 10;

    /** The block's gain change in dB (0 or negative, without make-up): the smaller envelope. */
    float reportedGainDb = 0.0f;

    /** Each channel's gain change at the end of the block, in dB; the second is the first's for
        a single channel. */
    std::array<float, 2> reportedChannelGainDb {};

    /** The loudest level the gain computer was given at the block's control ticks, in dB (down to
        -120): where the signal sits on the static curve. A block without a tick leaves it. */
    float reportedLevelDb = -120.0f;

private:
    struct BlockConstants;

    /** The samples of a block, with the channel counts as constants. */
    template <int numChannels, int numDetected, Detection detection>
    void processSamples (float* const* channels, const float* const* detector, float* const* heard, int numSamples,
                         const BlockConstants& constants) noexcept;

    /** The samples of a block with the channel counts and the detection as constants. */
    template <int numChannels, int numDetected>
    void processSamplesDetecting (float* const* channels, const float* const* detector, float* const* heard,
                                  int numSamples, const BlockConstants& constants) noexcept;

    /** Returns every recursive state that is NaN or infinite to its prepared value. */
    void resetNonFiniteState() noexcept;

    double sampleRate = 48000.0;
    int controlInterval = 48;
    int tickCounter = 0;
    float lastScFrequency = -1.0f;
    double envelopeDb[2] {};
    double peak[2] {};                                 // peak, or sum of squares, of the interval so far
    std::array<std::array<double, rmsWindowTicks>, 2> intervalSquares {}; // RMS: the last intervals' sums
    int intervalIndex = 0;
    Detection lastDetection = Detection::peak;
    double appliedGain[2] {};
    double loudestTickLevel = -1.0; // the block's, negative when it had no tick
    BiquadCoefficients scCoefficients;
    BiquadState scState;
};

} // namespace cp
