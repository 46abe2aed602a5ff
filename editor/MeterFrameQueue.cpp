/*
 * Carries meter frames through a ring buffer: prepare sizes the storage and the index FIFO alike
 * and empties them, then push fills one slot at a time and pop copies out the oldest.
 */
#include "editor/MeterFrameQueue.h"

#include <algorithm>
#include <cmath>

namespace cp
{

void MeterFrameQueue::prepare (double sampleRate, double frameSeconds, double bufferSeconds)
{
    frameLength = std::max (1, (int) std::lround (sampleRate * frameSeconds));
    framesPerSecond = sampleRate / frameLength;

    // AbstractFifo keeps one slot free, hence the extra one: 1 s at 200 frames per second needs
    // 201 slots.
    const auto capacity = std::max (2, (int) std::ceil (bufferSeconds * framesPerSecond) + 1);
    frames.assign ((size_t) capacity, {});
    fifo.setTotalSize (capacity);
    fifo.reset();
    dropped = 0;
}

bool MeterFrameQueue::push (const MeterFrame& frame) noexcept
{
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
