#pragma once

// What qrw-worst-block and qrw-host-worst-block share: the blocks' input, the times of a
// schedule's blocks, the fastest of several runs, the table row made of them, and the message
// loop that runs beside the audio thread.

#include <juce_audio_basics/juce_audio_basics.h>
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

/** Block number `block` of a schedule's input: the stereo `signal`, looped, on channels 0 and 1,
    and noise for the key on channels 2 and 3. */
inline void fillBlock (juce::AudioBuffer<float>& buffer, const juce::AudioBuffer<float>& signal, int block, juce::Random& random)
{
    const auto blockSize = buffer.getNumSamples();

    for (int i = 0; i < blockSize; ++i)
    {
        const auto at = (block * blockSize + i) % signal.getNumSamples();
        buffer.setSample (0, i, signal.getSample (0, at));
        buffer.setSample (1, i, signal.getSample (1, at));
        buffer.setSample (2, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        buffer.setSample (3, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
    }
}

/** One run of a schedule: each block's time and the last event applied before it. */
struct BlockTimes
{
    /** Room for `numBlocks`, so that recording a block allocates nothing. */
    explicit BlockTimes (size_t numBlocks)
    {
        microseconds.reserve (numBlocks);
        before.reserve (numBlocks);
    }

    void record (double blockMicroseconds, const char* lastEvent)
    {
        microseconds.push_back (blockMicroseconds);
        before.push_back (lastEvent);
    }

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
