// Counts heap allocations made on the processing thread while the processor runs.

#include "plugin/Processor.h"
#include "state/PresetLibrary.h"
#include "support/AllocationCounter.h"
#include "support/TemporaryFolder.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>

#include <atomic>
#include <limits>
#include <thread>

using qrw::test::ScopedAllocationCount;

namespace cp
{
namespace
{

// Proves that the counter works at all: the zero counts expected by the other tests would mean
// nothing if it missed allocations.
TEST (AllocationCounter, SeesAllocationsOnItsThread)
{
    if (! qrw::test::canCountAllocations)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";

    qrw::test::resetAllocationCount();
    {
        ScopedAllocationCount counting;
        // Created with new so that the vector object is one allocation and its 100 floats another;
        // the buffer's own sample storage below is the third.
        auto* vector = new std::vector<float> (100);
        juce::AudioBuffer<float> buffer (2, 64);
        delete vector;
    }
    EXPECT_GE (qrw::test::getAllocationCount(), 3);
}

TEST (ProcessBlock, NeverAllocatesInAnyModeOrBlockShape)
{
    if (! qrw::test::canCountAllocations)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";

    Processor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto signal = test::noise (0.9f, 2048);
    std::vector<float> left (2048), right (2048);
    juce::MidiBuffer midi;

    // Set-up is over by now, so the count starts from zero just before the audio thread does.
    qrw::test::resetAllocationCount();

    // The audio thread is played by a thread of its own; it counts only inside the process calls,
    // and the parameters change between blocks.
    std::thread audioThread ([&]
    {

        // The parameters repeat with different periods (3, 4, 5 and 7 rounds), so 60 rounds meet
        // many combinations of them instead of the same few.
        for (int round = 0; round < 60; ++round)
        {
            const auto colour = (float) (round % 3);
            test::setParameter (processor, "cp_color", colour);
            test::setParameter (processor, "cp_mix", round % 4 == 0 ? 40.0f : 100.0f);
            // Every fifth round sets 0; the others move the value from 51 to 109, so it differs
            // from round to round.
            test::setParameter (processor, "cp_sidechain", round % 5 == 0 ? 0.0f : 50.0f + (float) round);
            test::setParameter (processor, "cp_output", (float) (round % 7) - 3.0f);
            // Climbs from -40 in round 0 to -10.5 in round 59.
            test::setParameter (processor, "cp_threshold", -40.0f + (float) round * 0.5f);

            // The level history's feed, with an editor listening every other round.
            processor.meterFrames.setListening (round % 2 == 0);
            // Emptied before the blocks and outside any counting scope, until pop returns 0, so
            // that what earlier rounds queued does not stay in the feed.
            std::array<MeterFrame, 64> drained;
            while (processor.meterFrames.pop (drained.data(), (int) drained.size()) > 0)
            {
            }

            // A normal block, a short one, and an over-long one that is processed in chunks.
            for (const auto numSamples : { 256, 17, 2048 })
            {
                // processBlock works in place, so each block size needs the input copied in
                // afresh.
                std::copy (signal.begin(), signal.begin() + numSamples, left.begin());
                std::copy (signal.begin(), signal.begin() + numSamples, right.begin());
                float* channels[] { left.data(), right.data() };
                // Built on existing channel pointers, the buffer refers to left and right and
                // needs no sample storage of its own. It is also made before counting starts, so
                // only the processor's work is measured.
                juce::AudioBuffer<float> buffer (channels, 2, numSamples);
                ScopedAllocationCount counting;
                processor.processBlock (buffer, midi);
            }

            float* channels[] { left.data(), right.data() };
            // Bypass gets the over-long shape too: 2048 samples after a prepare for 256.
            juce::AudioBuffer<float> buffer (channels, 2, 2048);
            ScopedAllocationCount counting;
            processor.processBlockBypassed (buffer, midi);
        }
    });

    // The count is read only after the join, when the audio thread can no longer change it.
    audioThread.join();
    EXPECT_EQ (qrw::test::getAllocationCount(), 0);
}

TEST (ProcessBlock, NeverAllocatesWhileClearingNonFiniteSamplesAndState)
{
    // NaN and infinite samples are replaced, and samples at the float maximum overflow the
    // colour stage's oversampler, which is then cleared: all of it on the audio thread.
    if (! qrw::test::canCountAllocations)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";

    Processor processor;
    test::setParameter (processor, "cp_auto", 0.0f);
    test::setParameter (processor, "cp_mix", 50.0f);
    processor.prepareToPlay (48000.0, 256);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto maximum = std::numeric_limits<float>::max();
    std::vector<float> left (256), right (256);
    juce::MidiBuffer midi;

    qrw::test::resetAllocationCount();

    std::thread audioThread ([&]
    {
        // Colour repeats every 3 rounds and the kind of bad input every 2, so 12 rounds give each
        // of the 6 pairings twice.
        for (int round = 0; round < 12; ++round)
        {
            test::setParameter (processor, "cp_color", (float) (round % 3));

            for (size_t i = 0; i < left.size(); ++i)
            {
                // Even rounds alternate +maximum and -maximum from sample to sample. Odd rounds
                // put NaN at indices 0, 3, 6 and so on, with infinity between them.
                left[i] = round % 2 == 0 ? (i % 2 == 0 ? maximum : -maximum) : (i % 3 == 0 ? nan : inf);
                // Negating gives the right channel -infinity where the left has +infinity, so both
                // signs occur in one block.
                right[i] = -left[i];
            }

            float* channels[] { left.data(), right.data() };
            juce::AudioBuffer<float> buffer (channels, 2, 256);
            ScopedAllocationCount counting;
            processor.processBlock (buffer, midi);
            processor.processBlockBypassed (buffer, midi);
        }
    });

    audioThread.join();
    EXPECT_EQ (qrw::test::getAllocationCount(), 0);
}

TEST (ProcessBlock, NeverAllocatesWhileUserPresetsAreSavedListedAndApplied)
{
    // The message thread saves, lists, reads and applies user presets and switches A/B while the
    // audio thread plays: only the message thread may allocate.
    if (! qrw::test::canCountAllocations)
        GTEST_SKIP() << "the sanitizer's allocator cannot be replaced";

    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    const test::TemporaryFolder folder;
    const PresetLibrary library (folder.get());
    const auto parameters = presetParametersOf (processor.apvts);

    const auto signal = test::noise (0.9f, 256);
    std::vector<float> left (256), right (256);
    juce::MidiBuffer midi;
    // Both are atomic because two threads use them: the test's thread clears running while the
    // audio thread reads it, and blocks is counted on the audio thread.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    qrw::test::resetAllocationCount();

    std::thread audioThread ([&]
    {
        // Plays for as long as the preset work lasts, and for at least 200 blocks even if that
        // work ends sooner.
        while (running || blocks < 200)
        {
            std::copy (signal.begin(), signal.end(), left.begin());
            std::copy (signal.begin(), signal.end(), right.begin());
            float* channels[] { left.data(), right.data() };
            juce::AudioBuffer<float> buffer (channels, 2, 256);
            // Opened on the audio thread only. The preset work on the other thread allocates
            // freely at the same time, and the expected total of zero depends on that being left
            // out.
            ScopedAllocationCount counting;
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    for (int round = 0; round < 60; ++round)
    {
        // Steps through indices 0 to 20; 60 rounds reach each of them at least twice.
        processor.applyPreset (round % 21);
        // Five file names in rotation: from round 5 on, saving goes to a name used before, and the
        // list stays short while still holding several entries.
        const auto file = folder.get().getChildFile ("Preset " + juce::String (round % 5) + ".qrwpreset");
        library.save ({ processor.getCurrentPresetName(), currentValuesOf (parameters) }, parameters, file);

        for (const auto& entry : library.list (parameters))
            if (const auto read = PresetFile::read (entry.file, parameters); read.isValid())
                processor.applyUserPreset (read.preset, library.relativePathOf (entry.file));

        // Even rounds select B and odd rounds A, so the active slot changes each round before it
        // is copied over the other one.
        processor.selectSlot (round % 2 == 0 ? Processor::Slot::b : Processor::Slot::a);
        processor.copyActiveSlotToOther();
    }

    // Must come before the join: the audio loop does not end while running is true, so joining
    // first would wait forever.
    running = false;
    audioThread.join();
    // Shows that audio really ran, since a zero count without any blocks would prove nothing.
    EXPECT_GE (blocks.load(), 200);
    EXPECT_EQ (qrw::test::getAllocationCount(), 0);
}

} // namespace
} // namespace cp
