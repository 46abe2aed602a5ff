#include "dsp/ColourStage.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace cp
