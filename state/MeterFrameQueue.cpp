/*
 * Carries frames between two threads through a ring: the fifo deals out positions, the vector
 * holds the frames, and both need the same capacity.
 */
#include "state/MeterFrameQueue.h"

#include <algorithm>
#include <cmath>

namespace cp
{

MeterFrameQueue::MeterFrameQueue()
    : frames ((size_t) capacity)
{
}

void MeterFrameQueue::prepare (double sampleRate) noexcept
{
    // The frame rate follows from the rounded length: 44100 Hz gives 220.5, so 221 samples and
    // about 199.5 frames a second. The minimum of 1 keeps the division below valid.
    const auto length = std::max (1, (int) std::lround (sampleRate * frameSeconds));
    frameLength.store (length, std::memory_order_relaxed);
    framesPerSecond.store (sampleRate / length, std::memory_order_relaxed);
    dropped.store (0, std::memory_order_relaxed);
}

void MeterFrameQueue::setListening (bool shouldListen) noexcept
{
    if (shouldListen && ! isListening())
    {
        // Nothing is pushed while nobody listens, so what is queued now is an earlier
        // listener's leftovers.
        fifo.read (fifo.getNumReady());
    }

    listening.store (shouldListen, std::memory_order_relaxed);
}

bool MeterFrameQueue::push (const MeterFrame& frame) noexcept
{
    // The scope publishes the slot when it is destroyed, after the frame has been copied in, so
    // the consumer can't see a half-written one.
    const auto scope = fifo.write (1);

    if (scope.blockSize1 + scope.blockSize2 < 1)
    {
        dropped.fetch_add (1, std::memory_order_relaxed);
        return false;
    }

    frames[(size_t) (scope.blockSize1 > 0 ? scope.startIndex1 : scope.startIndex2)] = frame;
    return true;
}

int MeterFrameQueue::pop (MeterFrame* destination, int maximum) noexcept
{
    const auto scope = fifo.read (std::max (0, maximum));
    int count = 0;

    scope.forEach ([&] (int index) { destination[count++] = frames[(size_t) index]; });
    return count;
}

} // namespace cp
