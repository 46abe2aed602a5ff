#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace cp
{

/** Which channels the detector gave gains of their own: none (one gain for all, the stereo
    link at 100 % or a single channel), left and right, or mid and side. */
enum class DetectorChannels : unsigned char
{
    linked,
    leftRight,
    midSide
};

/** What the meters and the level history show of one short stretch of audio. */
struct MeterFrame
{
    float inputDb = -120.0f;        ///< the input's peak
    float outputDb = -120.0f;       ///< the output's peak
    float gainReductionDb = 0.0f;   ///< the gain change, 0 or negative, without make-up: the deeper channel's
    float detectorDb = -120.0f;     ///< the loudest level the gain computer was given
    float channelReductionDb[2] { 0.0f, 0.0f }; ///< each channel's gain change, when they are apart
    DetectorChannels channels = DetectorChannels::linked;
};

/** Meter frames from the audio thread to the editor: one producer, one consumer, no lock and no
    allocation after construction (JUCE's AbstractFifo over a buffer of fixed size).

    The audio thread pushes a frame for every stretch of `getFrameLength()` samples it processes,
    but only while a consumer listens, so that without an open editor it costs a load and a branch
    per block. When the consumer falls behind, new frames are dropped rather than old ones
    overwritten: the history then shows a gap, never a frame torn in half.

    Threads: prepare() and push() belong to the audio side (the host's prepare and processing
    calls, never at once), setListening() and pop() to the consumer. prepare() only sets the frame
    length for a new rate: the buffer and the frames in it stay as they are, so a consumer may go
    on popping through it. A consumer that starts listening first drops what an earlier one left. */
class MeterFrameQueue
{
public:
    /** Frames are about this long at every rate. */
    static constexpr double frameSeconds = 0.005;

    /** Room for about a second and a quarter of frames at any rate (about 200 frames a second). */
    static constexpr int capacity = 256;

    /** Allocates the buffer; frames are 240 samples long until prepare() says otherwise. */
    MeterFrameQueue();

    /** Frames of about `frameSeconds` at this rate. Never allocates. */
    void prepare (double sampleRate) noexcept;

    /** Samples per frame since prepare(). */
    int getFrameLength() const noexcept { return frameLength.load (std::memory_order_relaxed); }

    /** Frames per second since prepare(). */
    double getFramesPerSecond() const noexcept { return framesPerSecond.load (std::memory_order_relaxed); }

    /** The consumer says whether it is listening. While it is not, push() does nothing; when it
        starts, the frames still queued from before are dropped first. */
    void setListening (bool shouldListen) noexcept;
    bool isListening() const noexcept { return listening.load (std::memory_order_relaxed); }

    /** Audio thread: adds a frame; false when it was dropped (the queue is full). */
    bool push (const MeterFrame& frame) noexcept;

    /** Consumer: moves up to `maximum` of the oldest frames into `destination`; returns how many. */
    int pop (MeterFrame* destination, int maximum) noexcept;

    /** Frames dropped because the queue was full, since prepare(). */
    int getNumDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo { capacity };
    std::vector<MeterFrame> frames;
    std::atomic<int> frameLength { 240 };
    std::atomic<double> framesPerSecond { 200.0 };
    std::atomic<bool> listening { false };
    std::atomic<int> dropped { 0 };
};

} // namespace cp
