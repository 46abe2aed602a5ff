#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <thread>

namespace cp::tools
{

/** Plays a buffer through a processor in a loop on a thread of its own, one block at a time at
    the pace a sound card would ask for it, as a host's audio thread does.

    The processor must be prepared for the signal's sample rate and the block size. */
class RealtimePlayback
{
public:
    RealtimePlayback (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& signal,
                      double sampleRate, int blockSize);

    /** Stops the thread. */
    ~RealtimePlayback();

    /** CPU time that the playing thread has used so far, in seconds. */
    double getThreadCpuSeconds() const;

private:
    void run();

    juce::AudioProcessor& processor;
    const juce::AudioBuffer<float>& signal;
    const double sampleRate;
    const int blockSize;
    std::atomic<bool> running { true };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (RealtimePlayback)
};

} // namespace cp::tools
