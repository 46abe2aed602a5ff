#include "dsp/Compressor.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cp
{
namespace
{

struct DetectorCase { const char* signal; Detection detection; double expectedDb; };
std::ostream& operator<< (std::ostream& os, const DetectorCase& c)
{
    return os << c.signal << (c.detection == Detection::rms ? " RMS" : " peak");
}

class DetectorLevel : public testing::TestWithParam<DetectorCase> {};

TEST_P (DetectorLevel, ReadsTheSignalsPeakOrRootMeanSquare)
{
    // A 1 kHz sine at half scale reads its peak, -6.02 dB, or its RMS 3.01 dB below; a square
    // reads the same either way.
    const auto& c = GetParam();
    const auto input = std::string (c.signal) == "sine" ? test::sine (0.5f, 1000.0, 48000.0, 9600)
                                                        : test::square (0.5f, 24, 9600);
    Compressor compressor;
    compressor.prepare (48000.0);
    CompressorSettings settings;
    settings.detection = c.detection;

    // The level of the last ten intervals, after the window has filled.
    auto left = input, right = input;
    float* first[] { left.data(), right.data() };
    compressor.process (first, 2, 9600 - 480, settings);
    float* last[] { left.data() + 9600 - 480, right.data() + 9600 - 480 };
    compressor.process (last, 2, 480, settings);

    EXPECT_NEAR (compressor.reportedLevelDb, c.expectedDb, 0.005);
}

INSTANTIATE_TEST_SUITE_P (SineAndSquare, DetectorLevel, testing::Values (
    DetectorCase { "sine", Detection::peak, -6.0206 },
    DetectorCase { "sine", Detection::rms, -6.0206 - 3.0103 },
    DetectorCase { "square", Detection::peak, -6.0206 },
    DetectorCase { "square", Detection::rms, -6.0206 }));

TEST (DetectorLevel, RmsFollowsTheAttackAndReleaseAndTheSideChainFilter)
{
    // A burst that the RMS detector reads 3 dB lower than the peak one compresses less; a
    // high-pass at 300 Hz takes a 50 Hz tone away from both.
    const auto reductionDb = [] (Detection detection, double frequency, float sidechainHz)
    {
        Compressor compressor;
        compressor.prepare (48000.0);
        CompressorSettings settings;
        settings.detection = detection;
        settings.sidechainHz = sidechainHz;
        auto left = test::sine (1.0f, frequency, 48000.0, 24000), right = left;
        float* channels[] { left.data(), right.data() };
        compressor.process (channels, 2, 24000, settings);
        return compressor.reportedGainDb;
    };

    const auto peakDb = reductionDb (Detection::peak, 1000.0, 0.0f);
    const auto rmsDb = reductionDb (Detection::rms, 1000.0, 0.0f);
    EXPECT_NEAR (peakDb, computeGainDb (0.0, -18.0, 3.0, 6.0), 0.01);
    EXPECT_NEAR (rmsDb, computeGainDb (-3.0103, -18.0, 3.0, 6.0), 0.01);

    EXPECT_GT (reductionDb (Detection::rms, 50.0, 300.0f), -0.5f);
    EXPECT_LT (reductionDb (Detection::rms, 50.0, 0.0f), -9.0f);
}

TEST (DetectorLevel, SwitchingToPeakInMidIntervalForgetsTheSumOfSquares)
{
    // Half an interval of full-scale noise summed as squares, then peaks: the first reading is
    // the noise's peak, not 24 squares taken for a peak (+12 dB and more).
    Compressor compressor;
    compressor.prepare (48000.0);
    CompressorSettings settings;
    settings.detection = Detection::rms;

    auto samples = test::noise (1.0f, 4800 + 24 + 48);
    float* start[] { samples.data() };
    compressor.process (start, 1, 4800 + 24, settings);

    settings.detection = Detection::peak;
    float* rest[] { samples.data() + 4800 + 24 };
    compressor.process (rest, 1, 48, settings);

    EXPECT_LE (compressor.reportedLevelDb, 0.0f);
    EXPECT_GT (compressor.reportedLevelDb, -1.0f);
}

} // namespace
} // namespace cp
