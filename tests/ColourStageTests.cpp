#include "dsp/ColourStage.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <array>
#include <numeric>

namespace cp
{
namespace
{

struct ShaperCase { float x, warm, tape; };
std::ostream& operator<< (std::ostream& os, const ShaperCase& c) { return os << "x=" << c.x; }


class ShaperCurve : public testing::TestWithParam<ShaperCase> {};

TEST_P (ShaperCurve, MatchesTheTableAt4dBDrive)
{
    const auto& c = GetParam();
    EXPECT_NEAR (ColourStage::shape (c.x, ColourStage::warm, 4.0f), c.warm, 2e-6f);
    EXPECT_NEAR (ColourStage::shape (c.x, ColourStage::tape, 4.0f), c.tape, 2e-6f);
    EXPECT_EQ (ColourStage::shape (c.x, ColourStage::clean, 4.0f), ColourStage::shape (c.x, ColourStage::warm, 4.0f));
}

INSTANTIATE_TEST_SUITE_P (Table, ShaperCurve, testing::Values (
    ShaperCase { 0.001f, 0.0009996f, 0.0010000f },
    ShaperCase { 0.1f, 0.095495f, 0.098008f },
    ShaperCase { 0.5f, 0.358387f, 0.359106f },
    ShaperCase { 1.0f, 0.473468f, 0.477534f },
    ShaperCase { -0.5f, -0.496540f, -0.359106f },
    ShaperCase { -1.0f, -0.748652f, -0.477534f },
    ShaperCase { 2.0f, 0.505391f, 0.551343f },
    ShaperCase { -2.0f, -0.831720f, -0.551343f }));

/** Runs mono samples through a fresh stage, prepared at 48 kHz, in blocks of 512. */
std::vector<float> processMono (ColourStage& stage, std::vector<float> samples, int mode)
{
    stage.prepare (48000.0, 512);

    for (size_t start = 0; start < samples.size(); start += 512)
    {
        float* channels[] { samples.data() + start };
        stage.process (channels, 1, (int) std::min<size_t> (512, samples.size() - start), mode, 4.0f);
    }

    return samples;
}

struct ColourFixture : testing::Test
{
    std::vector<float> process (std::vector<float> samples, int mode) { return processMono (stage, std::move (samples), mode); }

    ColourStage stage;
};

TEST_F (ColourFixture, CleanIsTheInputDelayedByTheLatency)
{
    const auto input = test::noise (1.0f, 4000);
    const auto output = process (input, ColourStage::clean);
    const auto latency = (size_t) stage.latency;

    ASSERT_GT (latency, 0u);
    for (size_t i = 0; i < output.size(); ++i)
        ASSERT_EQ (output[i], i < latency ? 0.0f : input[i - latency]) << "at sample " << i;
}

TEST_F (ColourFixture, TapePassesDcThroughItsCurveAndWarmBlocksIt)
{
    const std::vector<float> constant (48000, 0.5f);

    EXPECT_NEAR (process (constant, ColourStage::tape).back(), 0.359106f, 2e-4f);

    EXPECT_NEAR (process (constant, ColourStage::warm).back(), 0.0f, 1e-4f);
}

TEST_F (ColourFixture, WarmIsAsymmetricWithoutDc)
{
    // Ten whole periods of 100 Hz after a second of settling.
    const auto output = process (test::sine (1.0f, 100.0, 48000.0, 48000 + 4800), ColourStage::warm);
    const std::vector<float> tail (output.end() - 4800, output.end());

    const auto [lowest, highest] = std::minmax_element (tail.begin(), tail.end());
    const auto mean = std::accumulate (tail.begin(), tail.end(), 0.0) / (double) tail.size();

    EXPECT_LT (*highest, -*lowest - 0.05f); // positive half-waves are flattened more
    EXPECT_NEAR (mean, 0.0, 1e-3);
}

TEST_F (ColourFixture, TapeIsSymmetric)
{
    const auto output = process (test::sine (1.0f, 100.0, 48000.0, 9600), ColourStage::tape);
    const auto [lowest, highest] = std::minmax_element (output.begin() + 4800, output.end());

    EXPECT_NEAR (*highest, 0.4775f, 0.005f);
    EXPECT_NEAR (*lowest, -0.4775f, 0.005f);
}

TEST (ColourLatency, IsTheSameForEverySampleRateAndCapacity)
{
    ColourStage reference;
    reference.prepare (48000.0, 512);

    for (const auto sampleRate : { 22050.0, 44100.0, 96000.0, 192000.0 })
        for (const auto capacity : { 16, 64, 2048 })
        {
            ColourStage stage;
            stage.prepare (sampleRate, capacity);
            EXPECT_EQ (stage.latency, reference.latency);
        }
}

TEST (ColourModes, SwitchingKeepsTheTimeAlignment)
{
    // An impulse comes out at the latency in every mode, whatever mode ran before.
    for (const auto mode : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
    {
        ColourStage stage;
        stage.prepare (48000.0, 256);
        std::vector<float> block (256, 0.0f);
        float* channels[] { block.data() };

        stage.process (channels, 1, 256, (mode + 1) % 3, 4.0f);
        block.assign (256, 0.0f);
        block[0] = 0.01f;
        stage.process (channels, 1, 256, mode, 4.0f);

        const auto loudest = std::max_element (block.begin(), block.end(),
                                               [] (float a, float b) { return std::abs (a) < std::abs (b); });
        EXPECT_EQ (loudest - block.begin(), stage.latency) << "mode " << mode;
    }
}

//==============================================================================
// Clean leaves the oversampler, the shaper and the DC blocker alone and catches them up when Warm
// or Tape follows: compared with a stage that runs them all along, as every mode once did.

struct SwitchCase
{
    const char* name;
    std::vector<std::pair<int, int>> runs; // mode, samples; a Clean run of -1 outlasts the catch-up window twice
    float tolerance;                       // 0: the same samples, bit for bit
};

std::ostream& operator<< (std::ostream& os, const SwitchCase& c) { return os << c.name; }

/** Stereo noise over a 40 Hz sine, which keeps the DC blocker's state busy. */
std::array<std::vector<float>, 2> busySignal (int numSamples)
{
    std::array<std::vector<float>, 2> signal { test::noise (0.5f, numSamples, 21), test::noise (0.5f, numSamples, 22) };
    const auto low = test::sine (0.5f, 40.0, 48000.0, numSamples);

    for (auto& channel : signal)
        for (size_t i = 0; i < channel.size(); ++i)
            channel[i] += low[i];

    return signal;
}

/** Runs the signal through `stage` in the modes of the runs, in blocks of varying length that
    also end wherever the mode changes, so switches fall all over the block grid. */
void processRuns (ColourStage& stage, std::array<std::vector<float>, 2>& signal, int numChannels,
                  const std::vector<std::pair<int, int>>& runs)
{
    constexpr int lengths[] { 512, 100, 1, 37, 256, 511 };
    int start = 0, next = 0;

    for (const auto& [mode, runLength] : runs)
    {
        for (const auto runEnd = start + runLength; start < runEnd;)
        {
            const auto numSamples = std::min (lengths[next++ % 6], runEnd - start);
            float* channels[] { signal[0].data() + start, signal[1].data() + start };
            stage.process (channels, numChannels, numSamples, mode, 4.0f);
            start += numSamples;
        }
    }
}

class ColourSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P (ColourSwitches, GiveTheSamplesOfAStageThatNeverSkipped)
{
    const auto& switchCase = GetParam();

    for (const auto& [sampleRate, numChannels] : { std::pair { 44100.0, 2 }, { 48000.0, 2 }, { 96000.0, 2 }, { 48000.0, 1 } })
    {
        SCOPED_TRACE (std::to_string ((int) sampleRate) + " Hz, " + std::to_string (numChannels) + " channel(s)");

        ColourStage skipping, reference;
        skipping.prepare (sampleRate, 512);
        reference.prepare (sampleRate, 512);
        reference.setRunsColourPathInClean (true);

        auto runs = switchCase.runs;
        for (auto& run : runs)
            if (run.second < 0)
                run.second = 2 * skipping.getCatchUpWindow();

        int total = 0;
        for (const auto& run : runs)
            total += run.second;

        auto output = busySignal (total), expected = output;
        processRuns (skipping, output, numChannels, runs);
        processRuns (reference, expected, numChannels, runs);

        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            auto largest = 0.0f;
            long firstDifference = -1;

            for (size_t i = 0; i < output[c].size(); ++i)
            {
                largest = std::max (largest, std::abs (output[c][i] - expected[c][i]));

                if (firstDifference < 0 && output[c][i] != expected[c][i])
                    firstDifference = (long) i;
            }

            if (switchCase.tolerance == 0.0f)
                EXPECT_EQ (firstDifference, -1) << "channel " << c;
            else
                EXPECT_LE (largest, switchCase.tolerance) << "channel " << c;
        }
    }
}

TEST_P (ColourSwitches, DoNoBlockTheColourWorkOfMoreThanItselfAndTheBlockBefore)
{
    // However long a run of Clean before a switch, the colour path runs over at most the block's
    // own samples and those of the block before it.
    auto runs = GetParam().runs;
    ColourStage stage;
    stage.prepare (48000.0, 512);

    for (auto& run : runs)
        if (run.second < 0)
            run.second = 2 * stage.getCatchUpWindow();

    constexpr int lengths[] { 512, 100, 1, 37, 256, 511 };
    int next = 0, previous = 0;
    std::vector<float> left (512), right (512);

    for (const auto& [mode, runLength] : runs)
    {
        for (int done = 0; done < runLength;)
        {
            const auto numSamples = std::min (lengths[next++ % 6], runLength - done);
            float* channels[] { left.data(), right.data() };
            std::fill (left.begin(), left.end(), 0.25f);
            std::fill (right.begin(), right.end(), -0.25f);
            stage.process (channels, 2, numSamples, mode, 4.0f);

            ASSERT_LE (stage.getLastColourPathSamples(), numSamples + previous)
                << "a block of " << numSamples << " after one of " << previous << ", in mode " << mode;

            previous = numSamples;
            done += numSamples;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Schedules, ColourSwitches, testing::Values (
    SwitchCase { "Warm, a block of Clean, Warm",
                 { { ColourStage::warm, 1000 }, { ColourStage::clean, 37 }, { ColourStage::warm, 3000 } }, 0.0f },
    SwitchCase { "Tape, Clean over several blocks, Tape",
                 { { ColourStage::tape, 700 }, { ColourStage::clean, 1500 }, { ColourStage::tape, 2000 } }, 0.0f },
    SwitchCase { "Clean from the start, then Warm",
                 { { ColourStage::clean, 2345 }, { ColourStage::warm, 3000 } }, 0.0f },
    SwitchCase { "Clean, Tape and Warm by turns, single samples among them",
                 { { ColourStage::clean, 300 }, { ColourStage::tape, 1 }, { ColourStage::clean, 513 }, { ColourStage::warm, 90 },
                   { ColourStage::clean, 1 }, { ColourStage::tape, 1000 }, { ColourStage::warm, 1 }, { ColourStage::clean, 2000 },
                   { ColourStage::warm, 1500 } }, 0.0f },
    SwitchCase { "Clean longer than the catch-up window, then Warm",
                 { { ColourStage::warm, 3000 }, { ColourStage::clean, -1 }, { ColourStage::warm, 4000 } }, 1e-7f },
    SwitchCase { "Clean longer than the catch-up window, then Tape",
                 { { ColourStage::tape, 3000 }, { ColourStage::clean, -1 }, { ColourStage::tape, 4000 } }, 0.0f }));

} // namespace
} // namespace cp
