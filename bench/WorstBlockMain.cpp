// qrw-worst-block: what the dearest block costs next to an ordinary one. At small buffers a host's
// deadline is one block's duration, and a single late block is a click, so the worst block counts,
// not the average.
//
// For each block size and sample rate, a stereo processor with its side-chain key connected plays
// a fixed schedule of automation over the drum loop (main) and noise (key): colour switches at
// irregular times (one after more than a second of Clean), preset changes, A/B switches, every
// parameter jumping from one end of its range to the other, External and Listen on and off, the
// lookahead taken up at new lengths (as the message thread does once it has settled), Mid-Side
// and RMS on and off, the stereo link swept block by block. Every block is timed. The machine is
// shared and noisy, so the whole schedule runs several times and each block keeps its fastest
// time; the table gives, per size and rate, the median block, the worst block after the first,
// their ratio, the worst block's share of the block's real-time duration, what happened just
// before it, and the first block on its own. Then the time of prepareToPlay and of the first
// block after it.
//
// The automation of a block (every parameter set as a host sets it) is applied on the audio thread
// inside the block's time, as it is in a host's process call; with --editor the editor is open,
// on the message thread, which delivers what the audio thread posts.
//
// Usage: qrw-worst-block [runs] [--editor]   (runs: default 7)

#include "BlockTimes.h"
#include "plugin/Processor.h"
#include "state/Parameters.h"
#include "tools/DemoSignal.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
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

/** Every parameter but Listen to one end of its range (the top when `top`), as one jump. The
    parameters are taken by index, as a host's wrapper keeps them, not looked up by ID. */
void jumpEverything (cp::Processor& processor, bool top)
{
    const auto& parameters = processor.getParameters();

    for (int i = 0; i < parameters.size(); ++i)
        if (i != (int) cp::scListenIndex)
            parameters.getUnchecked (i)->setValueNotifyingHost (top ? 1.0f : 0.0f);
}

struct Event
{
    double seconds;
    const char* what;
    std::function<void (cp::Processor&)> apply;

    /** A host's automation of parameters: it reaches the processor on the audio thread, at the
        start of the block it applies to, and is timed with that block. The rest (presets, A/B,
        the lookahead taken up) is the message thread's, done between blocks. */
    bool automation = false;
};

/** The automation, in time order: a host's and a user's doings over five and a half seconds. */
std::vector<Event> schedule()
{
    return {
        { 0.00, "start in Clean", [] (auto& p) { set (p, "cp_color", 0.0f); }, true },
        { 0.31, "External on", [] (auto& p) { set (p, "cp_sc_external", 1.0f); }, true },
        { 0.47, "preset change", [] (auto& p) { p.applyPreset (5); } },
        { 0.62, "Listen on", [] (auto& p) { set (p, "cp_sc_listen", 1.0f); }, true },
        { 0.71, "Listen off", [] (auto& p) { set (p, "cp_sc_listen", 0.0f); }, true },
        { 0.83, "A/B switch", [] (auto& p) { p.selectSlot (cp::EditableProcessor::Slot::b); } },
        { 1.13, "every parameter to the top", [] (auto& p) { jumpEverything (p, true); }, true },
        { 1.17, "every parameter to the bottom", [] (auto& p) { jumpEverything (p, false); }, true },
        { 1.18, "lookahead settled at the top (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 1.19, "Clean", [] (auto& p) { set (p, "cp_color", 0.0f); }, true },
        { 1.31, "lookahead 5 ms", [] (auto& p) { set (p, "cp_lookahead", 5.0f); }, true },
        { 1.32, "lookahead 5 ms taken up (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 1.44, "Mid-Side", [] (auto& p) { set (p, "cp_channels", 1.0f); }, true },
        { 1.52, "link 0 %", [] (auto& p) { set (p, "cp_link", 0.0f); }, true },
        { 1.53, "link 25 %", [] (auto& p) { set (p, "cp_link", 25.0f); }, true },
        { 1.54, "link 50 %", [] (auto& p) { set (p, "cp_link", 50.0f); }, true },
        { 1.55, "link 75 %", [] (auto& p) { set (p, "cp_link", 75.0f); }, true },
        { 1.56, "link 100 %", [] (auto& p) { set (p, "cp_link", 100.0f); }, true },
        { 1.66, "RMS", [] (auto& p) { set (p, "cp_detector", 1.0f); }, true },
        { 1.79, "lookahead 10 ms", [] (auto& p) { set (p, "cp_lookahead", 10.0f); }, true },
        { 1.80, "lookahead 10 ms taken up (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 1.93, "Stereo", [] (auto& p) { set (p, "cp_channels", 0.0f); }, true },
        { 2.04, "lookahead 0.3 ms", [] (auto& p) { set (p, "cp_lookahead", 0.3f); }, true },
        { 2.05, "lookahead 0.3 ms taken up (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 2.11, "Peak", [] (auto& p) { set (p, "cp_detector", 0.0f); }, true },
        { 2.20, "lookahead 0 ms", [] (auto& p) { set (p, "cp_lookahead", 0.0f); }, true },
        { 2.21, "lookahead 0 ms taken up (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 2.43, "Colour Clean -> Warm (after 1.2 s of Clean)", [] (auto& p) { set (p, "cp_color", 1.0f); }, true },
        { 2.90, "Colour Warm -> Tape", [] (auto& p) { set (p, "cp_color", 2.0f); }, true },
        { 3.07, "A/B switch", [] (auto& p) { p.selectSlot (cp::EditableProcessor::Slot::a); } },
        { 3.21, "Colour Tape -> Clean", [] (auto& p) { set (p, "cp_color", 0.0f); }, true },
        { 3.38, "External off", [] (auto& p) { set (p, "cp_sc_external", 0.0f); }, true },
        { 3.55, "preset change", [] (auto& p) { p.applyPreset (14); } },
        { 3.60, "Clean", [] (auto& p) { set (p, "cp_color", 0.0f); }, true },
        { 4.71, "Colour Clean -> Tape (after 1.1 s of Clean)", [] (auto& p) { set (p, "cp_color", 2.0f); }, true },
        { 4.90, "every parameter to the top", [] (auto& p) { jumpEverything (p, true); }, true },
        { 4.92, "lookahead settled at the top (the message thread)", [] (auto& p) { p.settleLatency(); } },
        { 5.05, "every parameter to the bottom", [] (auto& p) { jumpEverything (p, false); }, true },
        { 5.07, "lookahead settled at the bottom (the message thread)", [] (auto& p) { p.settleLatency(); } },
    };
}

constexpr double scheduleSeconds = 5.5;

qrw::bench::BlockTimes play (double sampleRate, int blockSize, const juce::AudioBuffer<float>& loop, bool withEditor)
{
    cp::Processor processor;
    processor.setBusesLayout (cp::Processor::makeLayout (2, 2));
    processor.prepareToPlay (sampleRate, blockSize);

    // This thread is the message thread: it holds the editor, if asked for, and delivers what the
    // audio thread posts to it, as a host's message thread does while it plays.
    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor ? processor.createEditor() : nullptr);

    const auto events = schedule();
    const auto numBlocks = (int) (scheduleSeconds * sampleRate) / blockSize;
    qrw::bench::BlockTimes run ((size_t) numBlocks);
    std::atomic<bool> done { false };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (4, blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        std::vector<const Event*> automation;
        automation.reserve (events.size());
        size_t nextEvent = 0;
        const char* lastEvent = "";

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto start = (double) block * blockSize / sampleRate;
            automation.clear();

            for (; nextEvent < events.size() && events[nextEvent].seconds <= start; ++nextEvent)
            {
                if (events[nextEvent].automation)
                    automation.push_back (&events[nextEvent]);
                else
                    events[nextEvent].apply (processor);

                lastEvent = events[nextEvent].what;
            }

            qrw::bench::fillBlock (buffer, loop, block, random);

            // The block as a host's process call runs it: its automation first, then the audio.
            const auto began = Clock::now();

            for (const auto* event : automation)
                event->apply (processor);

            processor.processBlock (buffer, midi);
            run.record (microsecondsSince (began), lastEvent);
        }

        done = true;
    });

    qrw::bench::deliverMessagesUntil (done);
    audioThread.join();
    return run;
}

void reportWorstBlocks (int runs, bool withEditor)
{
    const auto loop = cp::render::makeDemoSignal();

    qrw::bench::printTableHeader();

    for (const auto sampleRate : { 48000.0, 96000.0 })
    {
        for (const auto blockSize : { 16, 32, 64, 128, 512 })
        {
            auto fastest = play (sampleRate, blockSize, loop, withEditor);

            for (int r = 1; r < runs; ++r)
                fastest.keepFastest (play (sampleRate, blockSize, loop, withEditor));

            qrw::bench::printTableRow (blockSize, sampleRate, fastest);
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
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const juce::StringArray args (argv + 1, argc - 1);
    const auto withEditor = args.contains ("--editor");
    const auto runs = args.isEmpty() || args[0] == "--editor" ? 7 : std::max (1, args[0].getIntValue());

    std::printf ("Every block timed with the automation it brings, the fastest of %d runs of the schedule per block; "
                 "stereo, key connected%s.\n\n", runs, withEditor ? ", the editor open" : "");
    reportWorstBlocks (runs, withEditor);
    reportPrepare (runs);
    return 0;
}
