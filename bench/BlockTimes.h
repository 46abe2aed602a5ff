#pragma once

// What qrw-worst-block and qrw-host-worst-block share: the times of a schedule's blocks, the
// fastest of several runs, the table row made of them, and the message loop that runs beside
// the audio thread.

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace juce
{
// The message loop's own dispatch step, defined in juce_events; JUCE only exposes it through the
// modal loops, which these builds switch off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace qrw::bench
{

/** One run of a schedule: each block's time and the last event applied before it. */
struct BlockTimes
{
    std::vector<double> microseconds;
    std::vector<const char*> before;

    /** Keeps, for each block, the faster of this run's time and `other`'s. */
    void keepFastest (const BlockTimes& other)
    {
        for (size_t b = 0; b < std::min (microseconds.size(), other.microseconds.size()); ++b)
            microseconds[b] = std::min (microseconds[b], other.microseconds[b]);
    }
};

inline void printTableHeader()
{
    std::printf ("| block / rate | median block | worst block | worst / median | worst, share of the block's time | before the worst block | first block |\n");
    std::printf ("|---|---|---|---|---|---|---|\n");
}

/** The row of one block size and rate. The first block is the audio thread's first touch of
    everything prepareToPlay made: it has a column of its own, and the worst is the worst of the
    blocks after it. */
inline void printTableRow (int blockSize, double sampleRate, const BlockTimes& fastest)
{
    const auto& times = fastest.microseconds;

    if (times.size() < 2)
        return;

    const auto worst = (size_t) std::distance (times.begin(), std::max_element (times.begin() + 1, times.end()));
    auto sorted = times;
    std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
    const auto median = sorted[sorted.size() / 2];
    const auto blockDurationUs = 1.0e6 * blockSize / sampleRate;

    std::printf ("| %d / %g kHz | %.2f us | %.2f us | %.1f | %.2f %% | %s | %.2f us |\n", blockSize, sampleRate / 1000.0,
                 median, times[worst], times[worst] / median, 100.0 * times[worst] / blockDurationUs,
                 fastest.before[worst], times.front());
}

/** Delivers what is posted to the message thread, as a host's message loop does while it plays,
    until `done`: the calling thread is the message thread. */
inline void deliverMessagesUntil (const std::atomic<bool>& done)
{
    while (! done)
    {
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
}

} // namespace qrw::bench
