/*
 * Feeds the signal to the processor from a thread that runs from construction until the destructor
 * clears the shared flag and joins it. Processor and signal are held by reference, so both must
 * outlive this object.
 */
#include "tools/RealtimePlayback.h"

#include <chrono>
#include <pthread.h>
#include <time.h>

namespace cp::tools
{

// The thread member is declared last, so run() starts only once the fields it reads are set.
RealtimePlayback::RealtimePlayback (juce::AudioProcessor& processorToPlay, const juce::AudioBuffer<float>& signalToPlay,
                                    double rate, int samplesPerBlock)
    : processor (processorToPlay),
      signal (signalToPlay),
      sampleRate (rate),
      blockSize (samplesPerBlock),
      thread ([this] { run(); })
{
}

RealtimePlayback::~RealtimePlayback()
{
    running = false;
    thread.join();
}

double RealtimePlayback::getThreadCpuSeconds() const
{
    clockid_t clock {};
    timespec time {};

    if (pthread_getcpuclockid (const_cast<std::thread&> (thread).native_handle(), &clock) != 0
        || clock_gettime (clock, &time) != 0)
        return 0.0;

    return (double) time.tv_sec + (double) time.tv_nsec * 1.0e-9;
}

void RealtimePlayback::run()
{
    const auto numChannels = signal.getNumChannels();
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    const auto period = std::chrono::duration<double> (blockSize / sampleRate);
    auto deadline = std::chrono::steady_clock::now();
    int position = 0;

    while (running)
    {
        // Refilled for every pass, wrapping at the signal's end: with 1000 samples and blocks of
        // 512, the second block takes 488 from position 512, then 24 from position 0.
        for (int done = 0; done < blockSize;)
        {
            const auto count = juce::jmin (blockSize - done, signal.getNumSamples() - position);

            for (int c = 0; c < numChannels; ++c)
                block.copyFrom (c, done, signal, c, position, count);

            done += count;
            position = (position + count) % signal.getNumSamples();
        }

        processor.processBlock (block, midi);

        // Advancing from the previous deadline, not from now, keeps processing time from adding up
        // as drift.
        deadline += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
        std::this_thread::sleep_until (deadline);
    }
}

} // namespace cp::tools
