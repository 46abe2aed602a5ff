/*
 * Checks the compressor's static gain maths against hand-worked tables, then runs the stateful
 * processor over synthetic signals and compares its output and reported readings. Every processor
 * here is prepared with a sample rate before its first process call, and processing overwrites the
 * main buffers in place, so tests that need the original samples keep a copy. Detector, envelope
 * and make-up state carry over from one call to the next, which several tests rely on when they
 * split a signal into blocks. The later tests route a separate key signal to the detector and
 * check that the gain then follows the key instead of the main input.
 */
#include "dsp/Compressor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <tuple>

namespace cp
{
namespace
{

struct CurveCase { double levelDb, thresholdDb, ratio, kneeDb, expectedDb; };
// GoogleTest prints a parameter through this operator, so a failing case shows its inputs instead
// of raw bytes. The expected value is left out, since the assertion reports it.
std::ostream& operator<< (std::ostream& os, const CurveCase& c)
{
    return os << "L" << c.levelDb << "_T" << c.thresholdDb << "_R" << c.ratio << "_W" << c.kneeDb;
}


class StaticCurve : public testing::TestWithParam<CurveCase> {};

TEST_P (StaticCurve, GivesTheWorkedValue)
{
    const auto& c = GetParam();
    EXPECT_NEAR (computeGainDb (c.levelDb, c.thresholdDb, c.ratio, c.kneeDb), c.expectedDb, 1e-12);
}

// Above the knee the gain is (1/R - 1) times the overshoot: 18 dB over at ratio 3 gives -12.
// Inside a knee of width W it is (1/R - 1) * (over + W/2)^2 / (2W): at the threshold with ratio 4
// and W = 6 that is -0.75 * 9 / 12 = -0.5625, and at the upper edge -0.75 * 36 / 12 = -2.25, the
// same as the straight line's -0.75 * 3.
INSTANTIATE_TEST_SUITE_P (WorkedValues, StaticCurve, testing::Values (
    CurveCase { -18.0, -18.0, 4.0, 0.0, 0.0 },           // hard knee, exactly at the threshold
    CurveCase { -17.0, -18.0, 4.0, 0.0, -0.75 },         // hard knee, 1 dB above
    CurveCase { -18.0, -18.0, 4.0, 6.0, -0.5625 },       // soft knee, at the threshold
    CurveCase { -21.0, -18.0, 4.0, 6.0, 0.0 },           // lower edge of the knee
    CurveCase { -15.0, -18.0, 4.0, 6.0, -2.25 },         // upper edge meets the straight line
    CurveCase { -30.0, -18.0, 4.0, 6.0, 0.0 },           // below the knee
    CurveCase { 0.0, -18.0, 3.0, 6.0, -12.0 },           // above the knee
    CurveCase { 0.0, -24.0, 1.0, 18.0, 0.0 }));          // ratio 1 never compresses

struct MakeupCase { double thresholdDb, ratio, kneeDb, expectedDb; };
std::ostream& operator<< (std::ostream& os, const MakeupCase& c)
{
    return os << "T" << c.thresholdDb << "_R" << c.ratio << "_W" << c.kneeDb;
}


class AutomaticMakeup : public testing::TestWithParam<MakeupCase> {};

TEST_P (AutomaticMakeup, IsHalfTheReductionOfAFullScalePeakUpTo12dB)
{
    const auto& c = GetParam();
    EXPECT_NEAR (autoMakeupDb (c.thresholdDb, c.ratio, c.kneeDb), c.expectedDb, 1e-9);
}

// For threshold -24 and ratio 4, a 0 dB peak is reduced by 24 * 0.75 = 18 dB, so the make-up is 9.
// With the threshold at 0 the peak sits mid-knee and loses 0.5 dB, giving 0.25. At -48 and ratio
// 20 half the reduction would be 22.8 dB, so that row exercises the 12 dB cap.
INSTANTIATE_TEST_SUITE_P (WorkedValues, AutomaticMakeup, testing::Values (
    MakeupCase { -18.0, 3.0, 6.0, 6.0 },
    MakeupCase { -24.0, 4.0, 18.0, 9.0 },
    MakeupCase { -12.0, 2.0, 0.0, 3.0 },
    MakeupCase { 0.0, 3.0, 6.0, 0.25 },
    MakeupCase { -48.0, 20.0, 0.0, 12.0 },
    MakeupCase { -30.0, 1.0, 6.0, 0.0 }));

/** A compressor prepared at 48 kHz with the default settings. */
struct CompressorFixture : testing::Test
{
    CompressorFixture() { compressor.prepare (48000.0); }

    // Both vectors are overwritten with the output. The length is taken from the left one, so the
    // right must be at least as long.
    void process (std::vector<float>& left, std::vector<float>& right)
    {
        float* channels[] { left.data(), right.data() };
        compressor.process (channels, 2, (int) left.size(), settings);
    }

    Compressor compressor;
    CompressorSettings settings;
};

// The 12 dB reduction and 6 dB make-up leave -6 dB, or 0.5012. The square holds each sign for 96
// samples, so the last sample is negative and the one 96 earlier positive. Checking both shows
// that the two half-waves settle at the same magnitude.
TEST_F (CompressorFixture, FullScaleSquareSettlesAtMinus6dBFSWith12dBOfReduction)
{
    settings.makeupDb = (float) autoMakeupDb (-18.0, 3.0, 6.0);
    auto left = test::square (1.0f, 96, 48000);
    auto right = left;
    process (left, right);

    EXPECT_NEAR (compressor.reportedGainDb, -12.0f, 1e-3f);
    EXPECT_NEAR (left.back(), -0.5012f, 1e-4f);
    EXPECT_NEAR (left[left.size() - 96 - 1], 0.5012f, 1e-4f);
    EXPECT_EQ (left, right);
}

TEST_F (CompressorFixture, RatioOneAppliesOnlyTheMakeup)
{
    settings.ratio = 1.0f;
    auto left = test::noise (1.0f, 4800);
    auto right = left;
    const auto input = left;
    process (left, right);

    EXPECT_EQ (compressor.reportedGainDb, 0.0f);
    EXPECT_EQ (left, input);

    settings.makeupDb = 6.0f;
    // The first pass ran in place, so the input is restored before the second. The 4800 samples
    // also give the make-up time to glide to 6 dB before the last sample is compared.
    left = input;
    process (left, right);
    EXPECT_NEAR (left.back() / input.back(), std::pow (10.0f, 6.0f / 20.0f), 1e-5f);
}

// The right channel sits at -60 dB, far below the threshold, and would not be compressed on its
// own. It must still receive the left channel's -12 dB, otherwise the stereo image would shift.
TEST_F (CompressorFixture, SilentChannelGetsTheLinkedGain)
{
    auto left = test::square (1.0f, 96, 48000);
    std::vector<float> right (left.size(), 0.001f);
    process (left, right);

    EXPECT_NEAR (std::abs (left.back()), 0.2512f, 1e-4f); // -12 dB, no make-up
    EXPECT_NEAR (right.back(), 0.001f * std::abs (left.back()), 1e-7f);
}

// Two identical channels must give exactly the mono result. A detector that summed the channels
// would read 6 dB more in stereo and fail here.
TEST_F (CompressorFixture, MonoUsesItsOwnPeak)
{
    auto mono = test::square (1.0f, 96, 48000);
    auto stereoLeft = mono, stereoRight = mono;
    float* channels[] { mono.data() };
    compressor.process (channels, 1, (int) mono.size(), settings);

    Compressor stereo;
    stereo.prepare (48000.0);
    float* stereoChannels[] { stereoLeft.data(), stereoRight.data() };
    stereo.process (stereoChannels, 2, (int) stereoLeft.size(), settings);

    EXPECT_EQ (mono, stereoLeft);
    EXPECT_EQ (compressor.reportedGainDb, stereo.reportedGainDb);
}

TEST_F (CompressorFixture, SinglePeakAttacksForOneTickThenReleases)
{
    // 48 samples are exactly one control interval at 48 kHz, so each process call below ends on
    // one tick.
    std::vector<float> left (48, 0.0f), right (48, 0.0f);
    left[0] = 1.0f;
    process (left, right);

    // One tick saw 0 dBFS: the envelope moved (1 - kA) of the way toward -12 dB.
    EXPECT_NEAR (compressor.reportedGainDb, -12.0f * (1.0f - 0.904837f), 1e-5f);

    const auto afterAttack = compressor.reportedGainDb;
    // The first pass left a scaled peak in the buffer, which would trigger another attack. With
    // silence, the single tick only releases: about -1.142 dB * 0.993356 = -1.134 dB.
    std::fill (left.begin(), left.end(), 0.0f);
    process (left, right);
    EXPECT_NEAR (compressor.reportedGainDb, afterAttack * 0.993356f, 1e-5f);
}

// Ratio 1 rules out compression and the input is all ones, so the output samples are the make-up
// gain itself. The target is 3.98107, and the first sample has covered 2.06 % of the way from 1,
// about 1.0615. Samples 47 and 48 straddle a control interval, where the glide must keep rising.
TEST_F (CompressorFixture, MakeupStartsFromUnityAndGlides)
{
    settings.ratio = 1.0f;
    settings.makeupDb = 12.0f;
    std::vector<float> left (480, 1.0f), right (480, 1.0f);
    process (left, right);

    EXPECT_NEAR (left[0], 1.0f + (3.98107f - 1.0f) * (1.0f - 0.979382f), 1e-4f);
    EXPECT_LT (left[47], left[48]);
    EXPECT_NEAR (left.back(), 3.98107f, 1e-3f);
}

class BlockSizeInvariance : public testing::TestWithParam<int> {};

TEST_P (BlockSizeInvariance, OutputIsBitIdenticalForAnyBlockSize)
{
    // Renders the same signal in blocks of the given size, the last one cut short to fit. The
    // right channel and the final gain are appended to the left, so one vector comparison covers
    // all three. The settings turn on the side-chain filter and the make-up so that their state
    // has to survive block boundaries too.
    const auto render = [] (int blockSize)
    {
        Compressor compressor;
        compressor.prepare (44100.0);
        CompressorSettings settings;
        settings.thresholdDb = -30.0f;
        settings.attackMs = 2.0f;
        settings.releaseMs = 60.0f;
        settings.makeupDb = 3.0f;
        settings.sidechainHz = 120.0f;

        auto left = test::noise (0.8f, 20000, 7);
        auto right = test::sine (0.5f, 80.0, 44100.0, 20000);

        for (int start = 0; start < (int) left.size(); start += blockSize)
        {
            float* channels[] { left.data() + start, right.data() + start };
            compressor.process (channels, 2, std::min (blockSize, (int) left.size() - start), settings);
        }

        left.insert (left.end(), right.begin(), right.end());
        left.push_back (compressor.reportedGainDb);
        return left;
    };

    EXPECT_EQ (render (GetParam()), render (20000));
}

// At 44.1 kHz an interval is 44 samples, so none of these sizes lines up with the ticks. Sizes 1
// and 7 spread one interval over many calls, while 4096 puts many ticks in one call.
INSTANTIATE_TEST_SUITE_P (HostBlockSizes, BlockSizeInvariance, testing::Values (1, 7, 48, 4096));

TEST (CompressorPrepare, ControlIntervalIsAboutOneMillisecond)
{
    // A single peak is seen by the first tick, which comes after controlInterval samples.
    const auto samplesUntilFirstTick = [] (double sampleRate)
    {
        Compressor compressor;
        compressor.prepare (sampleRate);
        CompressorSettings settings;
        std::vector<float> samples (400, 0.0f);
        samples[0] = 1.0f;

        // Feeding one sample per call makes the reported gain readable after each sample. The peak
        // at sample 0 must be held across calls until the tick, when the gain first turns
        // negative; -1 means no tick came within the 400 samples.
        for (int i = 0; i < (int) samples.size(); ++i)
        {
            float* channels[] { samples.data() + i };
            compressor.process (channels, 1, 1, settings);
            if (compressor.reportedGainDb < 0.0f)
                return i + 1;
        }
        return -1;
    };

    EXPECT_EQ (samplesUntilFirstTick (44100.0), 44);
    EXPECT_EQ (samplesUntilFirstTick (48000.0), 48);
    EXPECT_EQ (samplesUntilFirstTick (96000.0), 96);
    EXPECT_EQ (samplesUntilFirstTick (192000.0), 192);
    // The interval is a whole number of samples, 44.1 becoming 44, and at 1 kHz it is a single
    // sample.
    EXPECT_EQ (samplesUntilFirstTick (1000.0), 1);
}

//==============================================================================
// The detector fed from a key: levels in and gain out, settled after 300 ms at 48 kHz with a
// hard knee at -20 dB and ratio 4 (so a -8 dB peak gives -9 dB).

struct KeyCase
{
    // Also becomes the test's name in the instantiation below, so it must be unique and made of
    // letters and digits.
    const char* name;
    int mainChannels;
    int keyChannels;        // 0: no key routed, the main input is heard
    // Linear amplitudes: 0.398107 is -8 dB and 0.01 is -40 dB. The main level must not be zero,
    // because the measured gain is a ratio to it.
    float mainLevel, keyLevel;
    double expectedGainDb;  // per channel, after settling
    double expectedLevelDb; // what the gain computer is given
};

std::ostream& operator<< (std::ostream& os, const KeyCase& c) { return os << c.name; }

class KeyedDetection : public testing::TestWithParam<KeyCase> {};

TEST_P (KeyedDetection, TheGainFollowsWhatTheDetectorHears)
{
    const auto& c = GetParam();

    Compressor compressor;
    compressor.prepare (48000.0);
    CompressorSettings settings;
    settings.thresholdDb = -20.0f;
    settings.ratio = 4.0f;
    settings.kneeDb = 0.0f;
    settings.attackMs = 1.0f;
    settings.releaseMs = 20.0f;

    constexpr int length = 14400;
    std::vector<std::vector<float>> main ((size_t) c.mainChannels, std::vector<float> (length, c.mainLevel));
    // Without a key one buffer is still built, but the routing then gets a null key pointer and
    // the buffer goes unheard.
    std::vector<std::vector<float>> key ((size_t) std::max (1, c.keyChannels), std::vector<float> (length, c.keyLevel));

    // A stereo key with one silent side still drives the gain through the link.
    if (c.keyChannels == 2)
        std::fill (key[1].begin(), key[1].end(), 0.0f);

    for (int start = 0; start < length; start += 480)
    {
        float* mainPointers[2] {};
        const float* keyPointers[2] {};

        for (size_t ch = 0; ch < main.size(); ++ch)
            mainPointers[ch] = main[ch].data() + start;

        for (size_t ch = 0; ch < key.size(); ++ch)
            keyPointers[ch] = key[ch].data() + start;

        DetectorRouting routing;
        routing.key = c.keyChannels > 0 ? keyPointers : nullptr;
        routing.numKeyChannels = c.keyChannels;
        compressor.process (mainPointers, c.mainChannels, 480, settings, routing);
    }

    for (size_t ch = 0; ch < main.size(); ++ch)
        EXPECT_NEAR (20.0 * std::log10 (main[ch].back() / c.mainLevel), c.expectedGainDb, 0.01) << "channel " << ch;

    EXPECT_NEAR (compressor.reportedLevelDb, c.expectedLevelDb, 0.01);

    // A block shorter than a control interval has no tick: the reported level stays.
    std::vector<float> silence (10, 0.0f);
    float* silent[] { silence.data(), silence.data() };
    // The 14400 samples before this were exactly 300 intervals of 48, so these 10 start a new
    // interval and cannot complete it. Were a tick to run, the silence could change the reading.
    compressor.process (silent, c.mainChannels, 10, settings);
    EXPECT_NEAR (compressor.reportedLevelDb, c.expectedLevelDb, 0.01);
}

// With -8 dB heard, the overshoot is 12 dB and the gain -12 * (1 - 1/4) = -9. The silent key
// expects -120, the floor reported for digital silence in place of minus infinity.
INSTANTIATE_TEST_SUITE_P (Table, KeyedDetection, testing::Values (
    KeyCase { "KeyLouderThanMain", 2, 2, 0.01f, 0.398107f, -9.0, -8.0 },    // main -40 dB, key -8 dB
    KeyCase { "KeyQuieterThanMain", 2, 2, 0.398107f, 0.01f, 0.0, -40.0 },   // key under the threshold
    KeyCase { "MonoKeyOnStereoMain", 2, 1, 0.01f, 0.398107f, -9.0, -8.0 },
    KeyCase { "StereoKeyOnMonoMain", 1, 2, 0.01f, 0.398107f, -9.0, -8.0 },
    KeyCase { "SilentKey", 2, 2, 0.398107f, 0.0f, 0.0, -120.0 },
    KeyCase { "NoKeyHearsTheMain", 2, 0, 0.398107f, 0.0f, -9.0, -8.0 }),
    [] (const testing::TestParamInfo<KeyCase>& param) { return std::string (param.param.name); });

TEST (KeyedDetection, NonFiniteKeySamplesAreSilence)
{
    Compressor compressor;
    compressor.prepare (48000.0);
    CompressorSettings settings;
    settings.thresholdDb = -20.0f;

    // At about -6 dB the main input is well over the threshold, so a gain of exactly 0 also shows
    // that the detector does not fall back to it when the key is unusable. A NaN reaching the
    // envelope would fail the equality as well.
    std::vector<float> main (4800, 0.5f);
    std::vector<float> key (4800, std::numeric_limits<float>::quiet_NaN());
    key[100] = std::numeric_limits<float>::infinity();
    float* mainPointers[] { main.data() };
    const float* keyPointers[] { key.data() };

    DetectorRouting routing;
    routing.key = keyPointers;
    routing.numKeyChannels = 1;
    compressor.process (mainPointers, 1, 4800, settings, routing);

    EXPECT_EQ (compressor.reportedGainDb, 0.0f);
    EXPECT_FLOAT_EQ (main.back(), 0.5f);
}

TEST (KeyedDetection, HeardIsTheDetectorInputAfterTheHighPass)
{
    Compressor compressor;
    compressor.prepare (48000.0);
    CompressorSettings settings;
    settings.sidechainHz = 300.0f;

    // A 30 Hz key comes out of a 300 Hz high-pass about 40 dB down; a 3 kHz one nearly whole.
    for (const auto& [frequency, lowest, highest] : { std::tuple { 30.0, 0.0, 0.02 }, std::tuple { 3000.0, 0.9, 1.05 } })
    {
        compressor.prepare (48000.0);
        auto key = test::sine (1.0f, frequency, 48000.0, 9600);
        // The main input is silent, so whatever appears in the heard buffer can only have come
        // from the key.
        std::vector<float> main (9600, 0.0f), heard (9600, 0.0f);
        float* mainPointers[] { main.data() };
        const float* keyPointers[] { key.data() };
        float* heardPointers[] { heard.data() };

        DetectorRouting routing { keyPointers, 1, heardPointers };
        compressor.process (mainPointers, 1, 9600, settings, routing);

        // The first 100 ms are skipped to let the filter settle. For the 30 Hz tone 40 dB down
        // means a peak near 0.01, and the limit of 0.02 leaves some margin.
        const auto peak = *std::max_element (heard.begin() + 4800, heard.end());
        EXPECT_GE (peak, lowest) << frequency;
        EXPECT_LE (peak, highest) << frequency;
    }
}

} // namespace
} // namespace cp
