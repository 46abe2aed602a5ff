// qrw-worst-block: what the dearest block costs next to an ordinary one. At small buffers a host's
// deadline is one block's duration, and a single late block is a click, so the worst block counts,
// not the average.
//
// For each block size and sample rate, a stereo processor with its side-chain key connected plays
// a fixed schedule of automation over the drum loop (main) and noise (key): colour switches at
// irregular times (one after more than a second of Clean), preset changes, A/B switches, every
// parameter jumping from one end of its range to the other, External and Listen on and off, the
// lookahead taken up at new lengths (as the message thread does once it has settled), Mid-Side
// and RMS on and off, the stereo link swept block by block. Every block is timed. The machine is shared and noisy, so the whole schedule runs several times and
// each block keeps its fastest time; the table gives, per size and rate, the median block, the
// worst block, their ratio, the worst block's share of the block's real-time duration and what
// happened just before it. Then the time of prepareToPlay and of the first block after it.
//
// Usage: qrw-worst-block [runs]   (default 7)

#include "plugin/Processor.h"
#include "state/Parameters.h"
#include "tools/DemoSignal.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double microsecondsSince (Clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (Clock::now() - start).count();
}

void set (cp::Processor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** Every parameter to one end of its range (the top when `top`), as one jump. */
void jumpEverything (cp::Processor& processor, bool top)
{
    for (const auto& id : cp::parameterIds())
        if (id != "cp_sc_listen")
            processor.apvts.getParameter (id)->setValueNotifyingHost (top ? 1.0f : 0.0f);
}

struct Event
{
    double seconds;
    const char* what;
    std::function<void (cp::Processor&)> apply;
};

/** The automation, in time order: a host's and a user's doings over five and a half seconds. */
std::vector<Event> schedule()
{
    return {
        { 0.00, "start in Clean", [] (auto& p) { set (p, "cp_color", 0.0f); } },
        { 0.31, "External on", [] (auto& p) { set (p, "cp_sc_external", 1.0f); } },
        { 0.47, "preset change", [] (auto& p) { p.applyPreset (5); } },
        { 0.62, "Listen on", [] (auto& p) { set (p, "cp_sc_listen", 1.0f); } },
        { 0.71, "Listen off", [] (auto& p) { set (p, "cp_sc_listen", 0.0f); } },
        { 0.83, "A/B switch", [] (auto& p) { p.selectSlot (cp::EditableProcessor::Slot::b); } },
        { 1.13, "every parameter to the top", [] (auto& p) { jumpEverything (p, true); } },
        { 1.17, "every parameter to the bottom", [] (auto& p) { jumpEverything (p, false); } },
        { 1.18, "lookahead settled at the top (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 1.19, "Clean", [] (auto& p) { set (p, "cp_color", 0.0f); } },
        { 1.31, "lookahead 5 ms, settled", [] (auto& p) { set (p, "cp_lookahead", 5.0f); p.settleLatency(); } },
        { 1.44, "Mid-Side", [] (auto& p) { set (p, "cp_channels", 1.0f); } },
        { 1.52, "link 0 %", [] (auto& p) { set (p, "cp_link", 0.0f); } },
        { 1.53, "link 25 %", [] (auto& p) { set (p, "cp_link", 25.0f); } },
        { 1.54, "link 50 %", [] (auto& p) { set (p, "cp_link", 50.0f); } },
        { 1.55, "link 75 %", [] (auto& p) { set (p, "cp_link", 75.0f); } },
        { 1.56, "link 100 %", [] (auto& p) { set (p, "cp_link", 100.0f); } },
        { 1.66, "RMS", [] (auto& p) { set (p, "cp_detector", 1.0f); } },
        { 1.79, "lookahead 10 ms, settled", [] (auto& p) { set (p, "cp_lookahead", 10.0f); p.settleLatency(); } },
        { 1.93, "Stereo", [] (auto& p) { set (p, "cp_channels", 0.0f); } },
        { 2.04, "lookahead 0.3 ms, settled", [] (auto& p) { set (p, "cp_lookahead", 0.3f); p.settleLatency(); } },
        { 2.11, "Peak", [] (auto& p) { set (p, "cp_detector", 0.0f); } },
        { 2.20, "lookahead 0 ms, settled", [] (auto& p) { set (p, "cp_lookahead", 0.0f); p.settleLatency(); } },
        { 2.43, "Colour Clean -> Warm (after 1.2 s of Clean)", [] (auto& p) { set (p, "cp_color", 1.0f); } },
        { 2.90, "Colour Warm -> Tape", [] (auto& p) { set (p, "cp_color", 2.0f); } },
        { 3.07, "A/B switch", [] (auto& p) { p.selectSlot (cp::EditableProcessor::Slot::a); } },
        { 3.21, "Colour Tape -> Clean", [] (auto& p) { set (p, "cp_color", 0.0f); } },
        { 3.38, "External off", [] (auto& p) { set (p, "cp_sc_external", 0.0f); } },
        { 3.55, "preset change", [] (auto& p) { p.applyPreset (14); } },
        { 3.60, "Clean", [] (auto& p) { set (p, "cp_color", 0.0f); } },
        { 4.71, "Colour Clean -> Tape (after 1.1 s of Clean)", [] (auto& p) { set (p, "cp_color", 2.0f); } },
        { 4.90, "every parameter to the top", [] (auto& p) { jumpEverything (p, true); } },
        { 4.92, "lookahead settled at the top (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 5.05, "every parameter to the bottom", [] (auto& p) { jumpEverything (p, false); } },
        { 5.07, "lookahead settled at the bottom (the message thread)", [] (auto& p) { p.settleLatency(); } },
    };
}

constexpr double scheduleSeconds = 5.5;

struct Run
{
    std::vector<double> blockMicroseconds;
    std::vector<const char*> before; // the last event applied before each block
};

Run play (double sampleRate, int blockSize, const juce::AudioBuffer<float>& loop)
{
    cp::Processor processor;
    processor.setBusesLayout (cp::Processor::makeLayout (2, 2));
    processor.prepareToPlay (sampleRate, blockSize);

    const auto events = schedule();
    const auto numBlocks = (int) (scheduleSeconds * sampleRate) / blockSize;
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (3);
    size_t nextEvent = 0;
    const char* lastEvent = "";

    Run run;
    run.blockMicroseconds.reserve ((size_t) numBlocks);

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto start = (double) block * blockSize / sampleRate;

        for (; nextEvent < events.size() && events[nextEvent].seconds <= start; ++nextEvent)
        {
            events[nextEvent].apply (processor);
            lastEvent = events[nextEvent].what;
        }

        for (int i = 0; i < blockSize; ++i)
        {
            const auto at = (block * blockSize + i) % loop.getNumSamples();
            buffer.setSample (0, i, loop.getSample (0, at));
            buffer.setSample (1, i, loop.getSample (1, at));
            buffer.setSample (2, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
            buffer.setSample (3, i, 0.3f * (2.0f * random.nextFloat() - 1.0f));
        }

        const auto began = Clock::now();
        processor.processBlock (buffer, midi);
        run.blockMicroseconds.push_back (microsecondsSince (began));
        run.before.push_back (lastEvent);
    }

    return run;
}

void reportWorstBlocks (int runs)
{
    const auto loop = cp::render::makeDemoSignal();

    std::printf ("| block / rate | median block | worst block | worst / median | worst, share of the block's time | before the worst block |\n");
    std::printf ("|---|---|---|---|---|---|\n");

    for (const auto sampleRate : { 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 16, 32, 64, 128, 512 })
        {
            auto fastest = play (sampleRate, blockSize, loop);

            for (int r = 1; r < runs; ++r)
            {
                const auto again = play (sampleRate, blockSize, loop);

                for (size_t b = 0; b < fastest.blockMicroseconds.size(); ++b)
                    fastest.blockMicroseconds[b] = std::min (fastest.blockMicroseconds[b], again.blockMicroseconds[b]);
            }

            const auto& times = fastest.blockMicroseconds;
            const auto worst = (size_t) std::distance (times.begin(), std::max_element (times.begin(), times.end()));
            auto sorted = times;
            std::nth_element (sorted.begin(), sorted.begin() + (long) sorted.size() / 2, sorted.end());
            const auto median = sorted[sorted.size() / 2];
            const auto blockDurationUs = 1.0e6 * blockSize / sampleRate;

            std::printf ("| %d / %g kHz | %.2f us | %.2f us | %.1f | %.2f %% | %s |\n", blockSize, sampleRate / 1000.0,
                         median, times[worst], times[worst] / median, 100.0 * times[worst] / blockDurationUs,
                         fastest.before[worst]);
        }
    }
}

void reportPrepare (int runs)
{
    std::printf ("\n| sample rate | first prepareToPlay | prepareToPlay again | first block after it (512) |\n");
    std::printf ("|---|---|---|---|\n");

    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        double first = 1.0e9, again = 1.0e9, firstBlock = 1.0e9;

        for (int r = 0; r < runs; ++r)
        {
            cp::Processor processor;
            processor.setBusesLayout (cp::Processor::makeLayout (2, 2));

            auto start = Clock::now();
            processor.prepareToPlay (sampleRate, 512);
            first = std::min (first, microsecondsSince (start));

            start = Clock::now();
            processor.prepareToPlay (sampleRate, 512);
            again = std::min (again, microsecondsSince (start));

            juce::AudioBuffer<float> buffer (4, 512);
            buffer.clear();
            juce::MidiBuffer midi;
            start = Clock::now();
            processor.processBlock (buffer, midi);
            firstBlock = std::min (firstBlock, microsecondsSince (start));
        }

        std::printf ("| %g kHz | %.1f us | %.1f us | %.1f us |\n", sampleRate / 1000.0, first, again, firstBlock);
    }
}
} // namespace

int main (int argc, char* argv[])
{
    // The parameter tree needs a message manager, even though nothing dispatches it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto runs = argc > 1 ? std::max (1, std::atoi (argv[1])) : 7;

    std::printf ("Every block timed, the fastest of %d runs of the schedule per block; stereo, key connected.\n\n", runs);
    reportWorstBlocks (runs);
    reportPrepare (runs);
    return 0;
}
