#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <vector>

namespace cp
{

/** What the meters and the level history show of one short stretch of audio. */
struct MeterFrame
{
    float inputDb = -120.0f;        ///< the input's peak
    float outputDb = -120.0f;       ///< the output's peak
    float gainReductionDb = 0.0f;   ///< the gain change, 0 or negative, without make-up
    float detectorDb = -120.0f;     ///< the loudest level the gain computer was given
};

/** Meter frames from the audio thread to the editor: one producer, one consumer, no lock and no
    allocation once prepared (JUCE's AbstractFifo over a buffer sized by prepare()).

    The audio thread pushes a frame for every stretch of `getFrameLength()` samples it processes,
    but only while a consumer has said it is listening, so that without an open editor it costs a
    load and a branch per block. When the consumer falls behind, new frames are dropped rather
    than old ones overwritten: the history then shows a gap, never a frame torn in half. */
class MeterFrameQueue
{
public:
    /** Frames of about `frameSeconds` at this rate, room for `bufferSeconds` of them. Allocates;
        never while either thread may use the queue. */
    void prepare (double sampleRate, double frameSeconds = 0.005, double bufferSeconds = 1.0);

    /** Samples per frame since prepare(). */
    int getFrameLength() const noexcept { return frameLength; }

    /** Frames per second since prepare(). */
    double getFramesPerSecond() const noexcept { return framesPerSecond; }

    /** The consumer says whether it is listening. While it is not, push() does nothing. */
    void setListening (bool shouldListen) noexcept { listening.store (shouldListen, std::memory_order_relaxed); }
    bool isListening() const noexcept { return listening.load (std::memory_order_relaxed); }

    /** Audio thread: adds a frame; false when it was dropped (the queue is full). */
    bool push (const MeterFrame& frame) noexcept;

    /** Editor: moves up to `maximum` of the oldest frames into `destination`; returns how many. */
    int pop (MeterFrame* destination, int maximum) noexcept;

    /** Frames dropped because the queue was full, since prepare(). */
    int getNumDropped() const noexcept { return dropped.load (std::memory_order_relaxed); }

private:
    juce::AbstractFifo fifo { 1 };
    std::vector<MeterFrame> frames { 1 };
    int frameLength = 240;
    double framesPerSecond = 200.0;
    std::atomic<bool> listening { false };
    std::atomic<int> dropped { 0 };
};

} // namespace cp
