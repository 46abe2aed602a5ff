/*
 * Checks the high-pass filter by itself and then as the compressor's side-chain filter. The first
 * tests compare coefficients and measured gain with known values. The later ones run sines through
 * a Compressor and judge the filter by its effect on gain reduction or on the output samples.
 */
#include "dsp/BiquadCoefficients.h"
#include "dsp/Compressor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace cp
{
namespace
{

TEST (HighPass, CoefficientsAt20HzAnd44100)
{
    BiquadCoefficients c;
    makeHighPass (c, 20.0, 44100.0);

    // The numerator adds up to zero (2 x 0.997987 - 1.995974), which is what blocks DC.
    EXPECT_NEAR (c.b0, 0.997987, 1e-6);
    EXPECT_NEAR (c.b1, -1.995974, 1e-6);
    EXPECT_EQ (c.b2, c.b0);
    EXPECT_NEAR (c.a1, -1.995970, 1e-6);
    EXPECT_NEAR (c.a2, 0.995978, 1e-6);
}

// A requested cut-off and the one whose coefficients it must produce.
struct FrequencyLimitCase { double requested, computedAs; };
std::ostream& operator<< (std::ostream& os, const FrequencyLimitCase& c) { return os << c.requested << "Hz"; }


class HighPassLimits : public testing::TestWithParam<FrequencyLimitCase> {};

TEST_P (HighPassLimits, RequestOutsideTheUsableRangeIsComputedAtTheLimit)
{
    BiquadCoefficients requested, limit;
    makeHighPass (requested, GetParam().requested, 48000.0);
    makeHighPass (limit, GetParam().computedAs, 48000.0);

    // Exact equality is intended: both calls should compute from the same limited frequency, so
    // not even rounding may differ.
    EXPECT_EQ (requested.b0, limit.b0);
    EXPECT_EQ (requested.b1, limit.b1);
    EXPECT_EQ (requested.a1, limit.a1);
    EXPECT_EQ (requested.a2, limit.a2);
}

// At 48 kHz the upper limit of 21600 Hz is 0.45 times the sample rate.
INSTANTIATE_TEST_SUITE_P (BelowAndAbove, HighPassLimits,
                          testing::Values (FrequencyLimitCase { 1.0, 5.0 },
                                           FrequencyLimitCase { -100.0, 5.0 },
                                           FrequencyLimitCase { 30000.0, 21600.0 }));

TEST (HighPass, ResponseIsMinus3dBAtCutoffAndUnityWellAbove)
{
    BiquadCoefficients c;
    makeHighPass (c, 300.0, 48000.0);

    const auto gainAt = [&] (double frequency)
    {
        double z1 = 0.0, z2 = 0.0, peak = 0.0;
        const auto input = test::sine (1.0f, frequency, 48000.0, 48000);

        for (size_t i = 0; i < input.size(); ++i)
        {
            const auto y = filterSample (c, z1, z2, (double) input[i]);
            // The first half second is skipped so that the filter's start-up transient does not
            // count as the peak.
            if (i > 24000)
                peak = std::max (peak, std::abs (y));
        }

        return 20.0 * std::log10 (peak);
    };

    // A second-order Butterworth gives 10 log10(1/2) = -3.01 dB at the cut-off and 10 log10(1/17)
    // = -12.3 dB at half of it.
    EXPECT_NEAR (gainAt (300.0), -3.01, 0.05);
    EXPECT_NEAR (gainAt (150.0), -12.3, 0.2); // second-order slope an octave below
    EXPECT_NEAR (gainAt (10000.0), 0.0, 0.01);
}

/** Gain reduction reached after one second of a full-scale sine through the compressor. */
float gainReductionFor (double frequency, float sidechainHz)
{
    Compressor compressor;
    compressor.prepare (48000.0);

    CompressorSettings settings;
    settings.thresholdDb = -40.0f;
    settings.ratio = 4.0f;
    // With a hard knee the expected value is simple: 0 dB is 40 dB over the threshold, and a ratio
    // of 4 takes away three quarters of that, 30 dB.
    settings.kneeDb = 0.0f;
    settings.sidechainHz = sidechainHz;

    auto signal = test::sine (1.0f, frequency, 48000.0, 48000);
    float* channels[] { signal.data() };
    compressor.process (channels, 1, (int) signal.size(), settings);
    return compressor.reportedGainDb;
}

TEST (SidechainFilter, KeepsBassOutOfTheDetectorOnly)
{
    // 50 Hz lies 2.6 octaves below a 300 Hz cut-off: about 31 dB less detector level.
    EXPECT_NEAR (gainReductionFor (50.0, 0.0f), -30.0f, 1.0f);
    // About 31 dB less level leaves 9 dB over the threshold, so roughly 6.8 dB of reduction.
    EXPECT_GT (gainReductionFor (50.0, 300.0f), -8.0f);
    EXPECT_NEAR (gainReductionFor (3000.0, 300.0f), gainReductionFor (3000.0, 0.0f), 0.1f);
}

TEST (SidechainFilter, SwitchesOnAt20Hz)
{
    // A setting of 19 Hz must match 0, the filter being off, exactly. At 20 Hz the tone sits on
    // the cut-off and loses 3 dB, which is about 2.3 dB less reduction.
    EXPECT_EQ (gainReductionFor (20.0, 19.0f), gainReductionFor (20.0, 0.0f));
    EXPECT_GT (gainReductionFor (20.0, 20.0f), gainReductionFor (20.0, 0.0f) + 1.0f);
}

TEST (SidechainFilter, CoefficientsFollowChangesAboveOneHundredthOfAHertz)
{
    // Renders two halves through one compressor, changing only the cut-off between them, and
    // returns the signal processed in place.
    const auto render = [] (float secondFrequency)
    {
        Compressor compressor;
        compressor.prepare (48000.0);
        CompressorSettings settings;
        settings.thresholdDb = -40.0f;

        auto signal = test::sine (1.0f, 60.0, 48000.0, 9600);
        float* first[] { signal.data() };
        float* second[] { signal.data() + 4800 };
        settings.sidechainHz = 120.0f;
        compressor.process (first, 1, 4800, settings);
        settings.sidechainHz = secondFrequency;
        compressor.process (second, 1, 4800, settings);
        return signal;
    };

    const auto reference = render (120.0f);
    // A step of 0.005 Hz keeps the old coefficients, so the output is identical to the last bit;
    // 0.02 Hz recomputes them and the samples differ.
    EXPECT_EQ (render (120.005f), reference);
    EXPECT_NE (render (120.02f), reference);
}

} // namespace
} // namespace cp
