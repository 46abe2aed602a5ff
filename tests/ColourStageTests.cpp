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
// A switch fades from the old mode's output to the new one's. Once the fade is over, the samples
// are those of a stage that switched at once (prepared without a fade); during it, the samples of
// a stage that stayed in the old mode blend into them.

using Runs = std::vector<std::pair<int, int>>; // mode, samples

struct SwitchCase
{
    const char* name;
    Runs runs;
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

int totalLength (const Runs& runs)
{
    int total = 0;
    for (const auto& run : runs)
        total += run.second;
    return total;
}

/** The busy signal through a stage prepared with the given fade, in the modes of the runs, in
    blocks of varying length that also end wherever the mode changes, so switches fall all over
    the block grid. */
std::array<std::vector<float>, 2> processRuns (double sampleRate, int numChannels, const Runs& runs,
                                               double fadeSeconds = ColourStage::defaultFadeSeconds)
{
    ColourStage stage;
    stage.prepare (sampleRate, 512, fadeSeconds);

    constexpr int lengths[] { 512, 100, 1, 37, 256, 511 };
    auto signal = busySignal (totalLength (runs));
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

    return signal;
}

constexpr std::pair<double, int> ratesAndChannels[] { { 44100.0, 2 }, { 48000.0, 2 }, { 96000.0, 2 }, { 48000.0, 1 } };

int fadeLengthAt (double sampleRate)
{
    ColourStage stage;
    stage.prepare (sampleRate, 512);
    return stage.getFadeLength();
}

class ColourSwitches : public testing::TestWithParam<SwitchCase> {};

TEST_P (ColourSwitches, FadeFromTheOldModeIntoTheSamplesOfASwitchWithoutAFade)
{
    const auto& runs = GetParam().runs;

    for (const auto& [sampleRate, numChannels] : ratesAndChannels)
    {
        SCOPED_TRACE (std::to_string ((int) sampleRate) + " Hz, " + std::to_string (numChannels) + " channel(s)");
        const auto fadeLength = fadeLengthAt (sampleRate);

        const auto faded = processRuns (sampleRate, numChannels, runs);
        const auto cut = processRuns (sampleRate, numChannels, runs, 0.0);

        // Each switch's fade, against a stage that stays in the mode before it.
        for (size_t c = 0; c < (size_t) numChannels; ++c)
        {
            auto expected = cut[c];
            int switchAt = 0;

            for (size_t k = 1; k < runs.size(); ++k)
            {
                switchAt += runs[k - 1].second;
                ASSERT_GE (runs[k].second, fadeLength) << "each switch is meant to fade to its end";

                // The same runs (so the same blocks), the old mode kept from the switch on.
                auto stayed = runs;
                for (auto later = k; later < runs.size(); ++later)
                    stayed[later].first = runs[k - 1].first;

                const auto old = processRuns (sampleRate, numChannels, stayed, 0.0)[c];

                for (int n = 0; n < fadeLength - 1; ++n)
                {
                    const auto i = (size_t) (switchAt + n);
                    const auto gain = (float) (n + 1) / (float) fadeLength;
                    expected[i] = old[i] + gain * (cut[c][i] - old[i]);
                }
            }

            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_NEAR (faded[c][i], expected[i], 1e-6f) << "channel " << c << ", sample " << i;

            // Away from the fades, the same samples bit for bit.
            int fadeStart = 0;
            size_t k = 0;
            for (size_t i = 0; i < expected.size(); ++i)
            {
                while (k < runs.size() && (int) i >= fadeStart + runs[k].second)
                    fadeStart += runs[k++].second;

                if (k == 0 || (int) i >= fadeStart + fadeLength - 1)
                {
                    ASSERT_EQ (faded[c][i], cut[c][i]) << "channel " << c << ", sample " << i;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Schedules, ColourSwitches, testing::Values (
    SwitchCase { "Warm, Clean, Warm", { { ColourStage::warm, 1000 }, { ColourStage::clean, 1037 }, { ColourStage::warm, 3000 } } },
    SwitchCase { "Tape, Clean, Tape", { { ColourStage::tape, 700 }, { ColourStage::clean, 1500 }, { ColourStage::tape, 2000 } } },
    SwitchCase { "Clean, Warm", { { ColourStage::clean, 2345 }, { ColourStage::warm, 3000 } } },
    SwitchCase { "Clean, Tape, Warm, Clean, Warm, Tape",
                 { { ColourStage::clean, 1000 }, { ColourStage::tape, 1001 }, { ColourStage::warm, 1200 }, { ColourStage::clean, 999 },
                   { ColourStage::warm, 1100 }, { ColourStage::tape, 2000 } } }));

TEST (ColourSwitchesTurnedRound, EndWhereTheStageWouldBeHadItNeverSwitched)
{
    // Back to the old mode halfway through the fade: the old mode comes back with the state it kept,
    // so once the fade has turned round, the samples are those of a stage that never left it.
    const auto fadeLength = fadeLengthAt (48000.0);

    for (const auto from : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
        for (const auto to : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
        {
            if (from == to)
                continue;

            SCOPED_TRACE ("mode " + std::to_string (from) + " to " + std::to_string (to) + " and back");
            const Runs turned { { from, 1500 }, { to, fadeLength / 2 }, { from, 3000 } };
            const auto output = processRuns (48000.0, 2, turned);
            const auto never = processRuns (48000.0, 2, { { from, 1500 }, { from, fadeLength / 2 }, { from, 3000 } });

            for (size_t c = 0; c < 2; ++c)
                for (auto i = (size_t) (1500 + fadeLength); i < output[c].size(); ++i)
                    ASSERT_EQ (output[c][i], never[c][i]) << "channel " << c << ", sample " << i;
        }
}

TEST (ColourSwitchesDuringAFade, WaitForItToEnd)
{
    // Clean to Tape, then Warm while that fades: Warm follows at the first block after the fade.
    const auto fadeLength = fadeLengthAt (48000.0);
    constexpr int blockSize = 100;
    const auto switchToWarm = 1000 + 2 * blockSize;
    const auto fadeEnds = (1000 + fadeLength + blockSize - 1) / blockSize * blockSize;

    const auto run = [] (std::vector<std::pair<int, int>> switches)
    {
        ColourStage stage;
        stage.prepare (48000.0, blockSize);
        auto signal = busySignal (6000);

        for (int start = 0, mode = ColourStage::clean; start < 6000; start += blockSize)
        {
            for (const auto& [at, newMode] : switches)
                if (at == start)
                    mode = newMode;

            float* channels[] { signal[0].data() + start, signal[1].data() + start };
            stage.process (channels, 2, blockSize, mode, 4.0f);
        }

        return signal;
    };

    const auto output = run ({ { 1000, ColourStage::tape }, { switchToWarm, ColourStage::warm } });
    const auto expected = run ({ { 1000, ColourStage::tape }, { fadeEnds, ColourStage::warm } });

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < output[c].size(); ++i)
            ASSERT_EQ (output[c][i], expected[c][i]) << "channel " << c << ", sample " << i;
}

} // namespace
} // namespace cp
