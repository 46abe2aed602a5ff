// qrw-host-worst-block: the worst block as a host meets it, through the built VST3. A host of its
// own (JUCE's VST3 hosting, never the plug-in's code) loads the module, connects a stereo key and
// plays a schedule of automation, as qrw-worst-block does in-process: colour switches (one after
// more than a second of Clean), every parameter but Listen and Bypass jumping from one end of its
// range to the other, External and Listen on and off, Mid-Side and RMS on and off, the stereo link
// swept block by block, the lookahead at new lengths.
//
// The host sets the automated parameters before the block, and the module receives them in its
// process call, through the wrapper's parameter queue; only that call is timed. The parameters
// and values of each event are looked up before playing, as a host's automation holds them. The
// plug-in takes a new lookahead up on its own message thread once it has settled, whenever that
// falls in the schedule, which runs faster than real time. Presets and A/B, which a host cannot
// automate, are left to qrw-worst-block. The whole schedule runs several times, each block keeps
// its fastest time, and the table is qrw-worst-block's: the median block, the worst after the
// first, their ratio, its share of the block's duration, what came just before it, and the first
// block.
//
// Usage: qrw-host-worst-block [runs]   (runs: default 7)

#include "BlockTimes.h"
#include "HostedPlugin.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

/** A host's automation at one moment: parameters by the name the host shows, with the plain value
    as the module's own text parsing reads it; a name of "*" is every parameter but Listen and
    Bypass, at the top (1) or the bottom (0) of its range. */
struct Event
{
    double seconds;
    const char* what;
    std::vector<std::pair<const char*, const char*>> settings;
};

std::vector<Event> schedule()
{
    return {
        { 0.00, "start in Clean", { { "Colour", "Clean" } } },
        { 0.31, "External on", { { "External side-chain", "On" } } },
        { 0.62, "Listen on", { { "Side-chain listen", "On" } } },
        { 0.71, "Listen off", { { "Side-chain listen", "Off" } } },
        { 1.13, "every parameter to the top", { { "*", "1" } } },
        { 1.17, "every parameter to the bottom", { { "*", "0" } } },
        { 1.19, "Clean", { { "Colour", "Clean" } } },
        { 1.31, "lookahead 5 ms", { { "Lookahead", "5" } } },
        { 1.44, "Mid-Side", { { "Channels", "Mid-Side" } } },
        { 1.52, "link 0 %", { { "Stereo link", "0" } } },
        { 1.53, "link 25 %", { { "Stereo link", "25" } } },
        { 1.54, "link 50 %", { { "Stereo link", "50" } } },
        { 1.55, "link 75 %", { { "Stereo link", "75" } } },
        { 1.56, "link 100 %", { { "Stereo link", "100" } } },
        { 1.66, "RMS", { { "Detector", "RMS" } } },
        { 1.79, "lookahead 10 ms", { { "Lookahead", "10" } } },
        { 1.93, "Stereo", { { "Channels", "Stereo" } } },
        { 2.04, "lookahead 0.3 ms", { { "Lookahead", "0.3" } } },
        { 2.11, "Peak", { { "Detector", "Peak" } } },
        { 2.20, "lookahead 0 ms", { { "Lookahead", "0" } } },
        { 2.43, "Colour Clean -> Warm (after 1.2 s of Clean)", { { "Colour", "Warm" } } },
        { 2.90, "Colour Warm -> Tape", { { "Colour", "Tape" } } },
        { 3.21, "Colour Tape -> Clean", { { "Colour", "Clean" } } },
        { 3.38, "External off", { { "External side-chain", "Off" } } },
        { 3.60, "Clean", { { "Colour", "Clean" } } },
        { 4.71, "Colour Clean -> Tape (after 1.1 s of Clean)", { { "Colour", "Tape" } } },
        { 4.90, "every parameter to the top", { { "*", "1" } } },
        { 5.05, "every parameter to the bottom", { { "*", "0" } } },
    };
}

constexpr double scheduleSeconds = 5.5;

/** An event as the host's automation holds it: parameters and normalised values, found on the
    message thread before playing, so that the audio thread only sets them. (Reading a value from
    its text asks the module's controller, which the host does on its message thread.) */
using Automation = std::vector<std::pair<juce::AudioProcessorParameter*, float>>;

Automation resolve (juce::AudioPluginInstance& instance, const Event& event)
{
    Automation automation;

    for (const auto& [name, text] : event.settings)
    {
        if (juce::String (name) != "*")
        {
            if (auto* parameter = qrw::host::findParameter (instance, name))
                automation.emplace_back (parameter, parameter->getValueForText (text));

            continue;
        }

        for (auto* parameter : instance.getParameters())
            if (! parameter->getName (100).containsIgnoreCase ("listen") && ! parameter->getName (100).containsIgnoreCase ("bypass"))
                automation.emplace_back (parameter, juce::String (text).getFloatValue());
    }

    return automation;
}

qrw::bench::BlockTimes play (double sampleRate, int blockSize, const juce::AudioBuffer<float>& signal)
{
    using qrw::host::PluginHost;
    const auto stereo = juce::AudioChannelSet::stereo();
    auto instance = PluginHost::get().load (qrw::host::Format::vst3, sampleRate, blockSize);

    if (instance == nullptr || ! instance->setBusesLayout (qrw::host::withMainBuses (*instance, stereo, stereo, stereo)))
    {
        std::fprintf (stderr, "The VST3 module did not load with a stereo key.\n");
        std::exit (1);
    }

    instance->prepareToPlay (sampleRate, blockSize);

    const auto events = schedule();
    std::vector<Automation> automation;

    for (const auto& event : events)
        automation.push_back (resolve (*instance, event));

    const auto numBlocks = (int) (scheduleSeconds * sampleRate) / blockSize;
    qrw::bench::BlockTimes run ((size_t) numBlocks);
    std::atomic<bool> done { false };

    // This thread is the host's message thread; the audio thread plays the schedule.
    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        juce::Random random (3);
        size_t nextEvent = 0;
        const char* lastEvent = "";

        for (int block = 0; block < numBlocks; ++block)
        {
            const auto start = (double) block * blockSize / sampleRate;

            for (; nextEvent < events.size() && events[nextEvent].seconds <= start; ++nextEvent)
            {
                for (const auto& [parameter, value] : automation[nextEvent])
                    parameter->setValue (value);

                lastEvent = events[nextEvent].what;
            }

            qrw::bench::fillBlock (buffer, signal, block, random);

            const auto began = Clock::now();
            instance->processBlock (buffer, midi);
            run.record (std::chrono::duration<double, std::micro> (Clock::now() - began).count(), lastEvent);
        }

        done = true;
    });

    qrw::bench::deliverMessagesUntil (done);
    audioThread.join();
    instance->releaseResources();
    return run;
}

void reportWorstBlocks (int runs)
{
    qrw::bench::printTableHeader();

    for (const auto sampleRate : { 48000.0, 96000.0 })
    {
        const auto signal = qrw::host::makeTestSignal (2, (int) (2.0 * sampleRate), sampleRate);

        for (const auto blockSize : { 16, 32, 64, 128, 512 })
        {
            auto fastest = play (sampleRate, blockSize, signal);

            for (int r = 1; r < runs; ++r)
                fastest.keepFastest (play (sampleRate, blockSize, signal));

            qrw::bench::printTableRow (blockSize, sampleRate, fastest);
        }
    }
}
} // namespace

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto runs = argc > 1 ? std::max (1, juce::String (argv[1]).getIntValue()) : 7;

    std::printf ("Every block timed through the VST3 as a host calls it, with the automation it brings, the fastest "
                 "of %d runs of the schedule per block; stereo, key connected.\n\n", runs);
    reportWorstBlocks (runs);
    qrw::host::PluginHost::shutdown();
    return 0;
}
