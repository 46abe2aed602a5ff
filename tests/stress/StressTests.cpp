// Everything a host and the editor do to one processor, all at once, for a few seconds: the
// audio thread processes blocks of changing size, an automation thread moves every parameter,
// the message thread applies presets, saves and restores state and runs an open editor, and a
// metering thread reads the meter values. Built with ThreadSanitizer in CI.

#include "editor/Editor.h"
#include "editor/EditorScale.h"
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "state/Parameters.h"
#include "ui/PresetDisplay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace juce
{
// The message loop's own dispatch step (juce_events); JUCE exposes it only through the modal
// loops, which this build switches off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace cp::test
{
namespace
{

using Clock = std::chrono::steady_clock;
constexpr auto runTime = std::chrono::seconds (3);
constexpr int minimumBlocks = 400;

/** Plays one block of a -6 dBFS tone at half the sample rate (every frame's input level is that
    tone's) through the processor, as the audio thread of the frame tests does. */
void playToneBlock (Processor& processor, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? 0.5f : -0.5f));

    processor.processBlock (buffer, midi);
}

/** Block sizes a host may use, including over-long ones and single samples. */
constexpr int blockSizes[] { 512, 1, 64, 2048, 17, 480, 4096, 256 };

struct Findings
{
    std::atomic<int> nonFiniteBlocks { 0 };
    std::atomic<int> parametersOutOfRange { 0 };
    std::atomic<int> nonFiniteMeters { 0 };
    std::atomic<int> blocks { 0 };
};

void playAudio (Processor& processor, std::atomic<bool>& running, Findings& findings)
{
    // The main pair, then the side-chain key's pair; the key sometimes carries NaN.
    juce::AudioBuffer<float> buffer (4, 4096);
    juce::MidiBuffer midi;
    juce::Random random (7);

    for (int block = 0; running; ++block)
    {
        const auto numSamples = blockSizes[block % (int) std::size (blockSizes)];
        buffer.setSize (4, numSamples, false, false, true);

        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < numSamples; ++i)
                buffer.setSample (c, i, 0.9f * (2.0f * random.nextFloat() - 1.0f));

        if (block % 7 == 3)
            buffer.setSample (3, 0, std::numeric_limits<float>::quiet_NaN());

        if (block % 50 == 49)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < numSamples; ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                {
                    ++findings.nonFiniteBlocks;
                    c = 2;
                    break;
                }

        ++findings.blocks;
    }
}

void automate (Processor& processor, std::atomic<bool>& running)
{
    juce::Random random (11);
    const auto& parameters = processor.getParameters();

    while (running)
    {
        // Host automation, as the plug-in client delivers it: the new value, then the listeners.
        auto* parameter = parameters[random.nextInt (parameters.size())];
        const auto value = random.nextFloat();
        parameter->setValue (value);
        parameter->sendValueChangedMessageToListeners (value);
        std::this_thread::yield();
    }
}

void checkParametersAndMeters (Processor& processor, std::atomic<bool>& running, Findings& findings)
{
    while (running)
    {
        for (const auto& id : parameterIds())
        {
            const auto value = processor.apvts.getRawParameterValue (id)->load();
            const auto range = processor.apvts.getParameterRange (id);

            if (! (value >= range.start && value <= range.end))
                ++findings.parametersOutOfRange;
        }

        for (const auto* meter : { &processor.gainReductionDb, &processor.inputLevelDb, &processor.outputLevelDb })
            if (! std::isfinite (meter->load()))
                ++findings.nonFiniteMeters;

        std::this_thread::yield();
    }
}

TEST (Stress, HostEditorAndAudioThreadsTogether)
{
    Processor processor;
    ASSERT_TRUE (processor.setBusesLayout (Processor::makeLayout (2, 2)));
    processor.prepareToPlay (48000.0, 512);

    std::atomic<bool> running { true };
    Findings findings;

    std::thread audio ([&] { playAudio (processor, running, findings); });
    std::thread automation ([&] { automate (processor, running); });
    std::thread checker ([&] { checkParametersAndMeters (processor, running, findings); });

    // The message thread: an editor that opens and closes, its meter ticks, presets, state
    // saves and restores, as the host and the user do them.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    juce::MemoryBlock saved;
    const auto end = Clock::now() + runTime;

    // At least the run time, and long enough for the audio thread to have played every block
    // size many times over, however slow the build.
    for (int round = 0; Clock::now() < end || findings.blocks < minimumBlocks; ++round)
    {
        if (auto* window = dynamic_cast<Editor*> (editor.get()))
        {
            window->timerCallback();
            window->getPresetMenu().stepPreset (round % 2 == 0 ? 1 : -1);
        }

        processor.applyPreset (round % 21);
        processor.getStateInformation (saved);

        if (round % 3 == 0)
            processor.setStateInformation (saved.getData(), (int) saved.getSize());

        if (round % 40 == 39)
            editor.reset (editor == nullptr ? processor.createEditor() : nullptr);

        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
    }

    running = false;
    audio.join();
    automation.join();
    checker.join();
    editor.reset();

    EXPECT_EQ (findings.nonFiniteBlocks.load(), 0);
    EXPECT_EQ (findings.parametersOutOfRange.load(), 0);
    EXPECT_EQ (findings.nonFiniteMeters.load(), 0);
}

TEST (Stress, MeterFramesFlowFromTheAudioThreadToAReaderWithoutTearing)
{
    // The audio thread at 96 kHz in blocks of 16 samples; the reader drains the frames as the
    // editor's timer does, and now and then stops listening, as a closed editor does.
    Processor processor;
    processor.prepareToPlay (96000.0, 16);
    processor.meterFrames.setListening (true);

    std::atomic<bool> running { true };
    std::atomic<int> badFrames { 0 };
    std::atomic<int> framesRead { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;

        while (running)
            playToneBlock (processor, buffer, midi);
    });

    const auto end = Clock::now() + std::chrono::seconds (2);

    for (int round = 0; Clock::now() < end || framesRead < 1000; ++round)
    {
        MeterFrame frames[32];

        for (int n; (n = processor.meterFrames.pop (frames, 32)) > 0;)
        {
            framesRead += n;

            for (int i = 0; i < n; ++i)
                if (! (std::abs (frames[i].inputDb + 6.02f) < 0.1f || frames[i].inputDb <= -100.0f)
                    || ! std::isfinite (frames[i].outputDb) || ! (frames[i].gainReductionDb <= 0.0f))
                    ++badFrames;
        }

        if (round % 50 == 49)
            processor.meterFrames.setListening (! processor.meterFrames.isListening());

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    running = false;
    audio.join();

    EXPECT_EQ (badFrames.load(), 0);
    EXPECT_GT (framesRead.load(), 0);
}

TEST (Stress, TheHostPreparesAtChangingRatesWhileTheEditorDrainsTheFrames)
{
    // The host thread prepares the processor at one rate after another, each time playing a few
    // blocks; the reader drains the frames throughout, follows the frame rate and now and then
    // stops and starts listening. Preparing never touches what the reader may be reading.
    Processor processor;
    processor.prepareToPlay (48000.0, 64);
    processor.meterFrames.setListening (true);

    std::atomic<bool> running { true };
    std::atomic<int> prepares { 0 };

    std::thread host ([&]
    {
        constexpr double rates[] { 22050.0, 44100.0, 96000.0, 192000.0, 48000.0, 88200.0 };
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int round = 0; running; ++round)
        {
            processor.prepareToPlay (rates[round % 6], 64);
            ++prepares;

            for (int block = 0; block < 40; ++block)
                playToneBlock (processor, buffer, midi);
        }
    });

    int framesRead = 0, badFrames = 0;
    const auto end = Clock::now() + std::chrono::seconds (2);

    for (int round = 0; Clock::now() < end || prepares < 50; ++round)
    {
        MeterFrame frames[32];

        for (int n; (n = processor.meterFrames.pop (frames, 32)) > 0;)
        {
            framesRead += n;

            for (int i = 0; i < n; ++i)
                if (! std::isfinite (frames[i].inputDb) || ! (frames[i].gainReductionDb <= 0.0f))
                    ++badFrames;
        }

        const auto framesPerSecond = processor.meterFrames.getFramesPerSecond();
        EXPECT_TRUE (framesPerSecond > 195.0 && framesPerSecond < 205.0) << framesPerSecond;

        if (round % 20 == 19)
            processor.meterFrames.setListening (! processor.meterFrames.isListening());

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    running = false;
    host.join();

    EXPECT_EQ (badFrames, 0);
    EXPECT_GT (framesRead, 0);
}

TEST (Stress, AnEditorWithTheGraphOpenedAndClosedWhileTheAudioThreadPublishes)
{
    // The audio thread at 96 kHz in blocks of 16 samples, a tone well over the threshold. The
    // message thread opens the editor with its graph, lets it drain and paint for a few ticks and
    // closes it again, over and over: the editor's listening flag comes and goes under the
    // producer's feet.
    Processor processor;
    processor.prepareToPlay (96000.0, 16);

    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 16);
        juce::MidiBuffer midi;

        while (running)
            playToneBlock (processor, buffer, midi);
    });

    float deepestSeen = 0.0f;

    for (int opened = 0; opened < 12; ++opened)
    {
        auto editor = std::unique_ptr<Editor> (dynamic_cast<Editor*> (processor.createEditor()));
        ASSERT_NE (editor, nullptr);
        editor->setGraphOpen (true);
        EXPECT_TRUE (processor.meterFrames.isListening());

        // The ticks drain the frames; the graph is painted as the screen would after each.
        auto& history = editor->getHistory();

        for (int tick = 0; tick < 4; ++tick)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
            editor->timerCallback();
            juce::Image image (juce::Image::RGB, history.getWidth(), history.getHeight(), false);
            juce::Graphics g (image);
            history.paintEntireComponent (g, true);
        }

        deepestSeen = std::min (deepestSeen, history.getDeepestGainReductionDb());
        editor.reset();
        EXPECT_FALSE (processor.meterFrames.isListening()) << "a closed editor stops the frames";
    }

    running = false;
    audio.join();

    // -6 dBFS against the default -18 dB threshold at 3:1: several dB of reduction reached the graph.
    EXPECT_LT (deepestSeen, -3.0f);
}

TEST (Stress, StateRestoredOnAHostThreadWhileTheEditorIsOpen)
{
    // A host restores two projects in turn on a thread of its own, with the editor open. The
    // message thread runs the editor's ticks, delivers what the restores posted and paints the
    // editor, as it does on screen; the editor then shows the last project restored, at its size.
    Processor processor;
    processor.prepareToPlay (48000.0, 512);

    const auto stateOf = [&processor] (int preset, double editorScale)
    {
        processor.applyPreset (preset);
        {
            const juce::ScopedLock lock (processor.stateLock);
            EditorScale::write (processor.apvts.state, editorScale);
        }
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    };

    const juce::MemoryBlock projects[] { stateOf (4, 1.0), stateOf (9, 1.5) };
    processor.applyPreset (0);

    auto editor = std::unique_ptr<Editor> (dynamic_cast<Editor*> (processor.createEditor()));
    ASSERT_NE (editor, nullptr);

    constexpr int restores = 200;
    std::atomic<int> restored { 0 };

    std::thread host ([&]
    {
        for (int i = 0; i < restores; ++i)
        {
            const auto& project = projects[i % 2];
            processor.setStateInformation (project.getData(), (int) project.getSize());
            ++restored;
            std::this_thread::yield();
        }
    });

    const auto paintEditor = [&editor]
    {
        juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, true);
    };

    while (restored < restores)
    {
        editor->timerCallback();
        juce::dispatchNextMessageOnSystemQueue (true);
        paintEditor();
    }

    host.join();

    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }

    paintEditor();

    const auto& plate = editor->getHeader().presetDisplay;
    EXPECT_TRUE (plate.presetName.startsWith (factoryPresets()[9].name)) << plate.presetName;
    EXPECT_EQ (editor->getWidth(), EditorScale::sizeFor (1.5).x);
    EXPECT_EQ (editor->getHeight(), EditorScale::sizeFor (1.5).y);
}

} // namespace
} // namespace cp::test
