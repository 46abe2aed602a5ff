#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cp
{
namespace
{

constexpr double rateHz = 48000.0;
constexpr int lengthSamples = 48000;

/** A processor that compresses by 3:1 above -18 dB with a 6 dB knee, without make-up or colour. */
struct StereoProcessor : testing::Test
{
    StereoProcessor()
    {
        test::setParameter (processor, "cp_auto", 0.0f);
        test::setParameter (processor, "cp_color", 0.0f);
        processor.prepareToPlay (rateHz, 512);
        latency = (size_t) processor.getLatencySamples();
    }

    /** The gain in dB that a channel's last samples were given: output over the input that
        arrived with them. */
    double gainDb (const std::vector<float>& output, const std::vector<float>& input) const
    {
        auto out = 0.0, in = 0.0;

        for (size_t i = output.size() - 480; i < output.size(); ++i)
        {
            out += std::abs ((double) output[i]);
            in += std::abs ((double) input[i - latency]);
        }

        return 20.0 * std::log10 (out / in);
    }

    static double curveDb (double level)
    {
        return computeGainDb (20.0 * std::log10 (level), -18.0, 3.0, 6.0);
    }

    Processor processor;
    size_t latency = 0;
};

struct LinkCase { float linkPercent; double rightLevel; };
std::ostream& operator<< (std::ostream& os, const LinkCase& c) { return os << c.linkPercent << " %"; }

class StereoLink : public StereoProcessor, public testing::WithParamInterface<LinkCase> {};

TEST_P (StereoLink, BlendsTheQuietChannelsLevelWithTheLouderOne)
{
    // Left at full scale, right 40 dB down: the right channel hears its own level, the left's,
    // or a blend of the two levels.
    const auto& c = GetParam();
    test::setParameter (processor, "cp_link", c.linkPercent);
    const auto left = test::square (1.0f, 24, lengthSamples);
    const auto right = test::square (0.01f, 24, lengthSamples);

    const auto output = test::processInBlocks (processor, { left, right }, 512);

    EXPECT_NEAR (gainDb (output.left, left), -12.0, 0.01);
    EXPECT_NEAR (gainDb (output.right, right), curveDb (c.rightLevel), 0.01);
}

INSTANTIATE_TEST_SUITE_P (Amounts, StereoLink, testing::Values (
    LinkCase { 0.0f, 0.01 },                       // independent: -40 dB is below the knee
    LinkCase { 50.0f, 0.5 * 0.01 + 0.5 * 1.0 },    // half way, in level: -5.9 dB
    LinkCase { 100.0f, 1.0 }));                    // fully linked: the left channel's gain

/** A loud centre (a square at full scale in both channels) with a quiet, wide ambience (another
    square 40 dB down, in opposite phase). */
struct CentreAndAmbience
{
    std::vector<float> left, right, mid, side;

    CentreAndAmbience (float midPeak, float sidePeak)
        : mid (test::square (midPeak, 24, lengthSamples)), side (test::square (sidePeak, 37, lengthSamples))
    {
        for (size_t i = 0; i < mid.size(); ++i)
        {
            left.push_back (mid[i] + side[i]);
            right.push_back (mid[i] - side[i]);
        }
    }
};

/** The mid and side of a stereo output. */
std::pair<std::vector<float>, std::vector<float>> midAndSide (const test::StereoSignal& signal)
{
    std::vector<float> mid, side;

    for (size_t i = 0; i < signal.left.size(); ++i)
    {
        mid.push_back (0.5f * (signal.left[i] + signal.right[i]));
        side.push_back (0.5f * (signal.left[i] - signal.right[i]));
    }

    return { mid, side };
}

TEST_F (StereoProcessor, MidSideCompressesOnlyTheLoudOneOfMidAndSide)
{
    test::setParameter (processor, "cp_channels", 1.0f);
    test::setParameter (processor, "cp_link", 0.0f);

    const CentreAndAmbience loudMid (1.0f, 0.01f);
    const auto [mid, side] = midAndSide (test::processInBlocks (processor, { loudMid.left, loudMid.right }, 512));
    EXPECT_NEAR (gainDb (mid, loudMid.mid), -12.0, 0.01);
    EXPECT_NEAR (gainDb (side, loudMid.side), 0.0, 0.01);

    // The same the other way round: loud side content, quiet centre.
    processor.prepareToPlay (rateHz, 512);
    const CentreAndAmbience loudSide (0.01f, 1.0f);
    const auto [mid2, side2] = midAndSide (test::processInBlocks (processor, { loudSide.left, loudSide.right }, 512));
    EXPECT_NEAR (gainDb (mid2, loudSide.mid), 0.0, 0.01);
    EXPECT_NEAR (gainDb (side2, loudSide.side), -12.0, 0.01);

    // Linked, mid and side take the louder one's gain; in Stereo, left and right take the gain of
    // their louder, at 1.01.
    for (const auto channels : { 1.0f, 0.0f })
    {
        processor.prepareToPlay (rateHz, 512);
        test::setParameter (processor, "cp_link", 100.0f);
        test::setParameter (processor, "cp_channels", channels);
        const auto [linkedMid, linkedSide] = midAndSide (test::processInBlocks (processor, { loudMid.left, loudMid.right }, 512));
        const auto expectedDb = channels > 0.5f ? -12.0 : curveDb (1.01);
        EXPECT_NEAR (gainDb (linkedMid, loudMid.mid), expectedDb, 0.01) << channels;
        EXPECT_NEAR (gainDb (linkedSide, loudMid.side), expectedDb, 0.01) << channels;
    }
}

TEST_F (StereoProcessor, MidSideCodesAStereoKeyAsTheMainSignal)
{
    // A key loud in the centre only ducks the main signal's mid, not its side; a key left in left
    // and right would duck both.
    ASSERT_TRUE (processor.setBusesLayout (Processor::makeLayout (2, 2)));
    test::setParameter (processor, "cp_channels", 1.0f);
    test::setParameter (processor, "cp_link", 0.0f);
    test::setParameter (processor, "cp_sc_external", 1.0f);
    processor.prepareToPlay (rateHz, 512);

    const CentreAndAmbience quiet (0.01f, 0.01f);
    const auto key = test::square (1.0f, 24, lengthSamples);
    juce::AudioBuffer<float> buffer (4, lengthSamples);

    for (const auto& [channel, samples] : { std::pair { 0, &quiet.left }, { 1, &quiet.right }, { 2, &key }, { 3, &key } })
        buffer.copyFrom (channel, 0, samples->data(), lengthSamples);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    test::StereoSignal output { { buffer.getReadPointer (0), buffer.getReadPointer (0) + lengthSamples },
                                { buffer.getReadPointer (1), buffer.getReadPointer (1) + lengthSamples } };
    const auto [mid, side] = midAndSide (output);
    EXPECT_NEAR (gainDb (mid, quiet.mid), -12.0, 0.01);
    EXPECT_NEAR (gainDb (side, quiet.side), 0.0, 0.01);
}

TEST_F (StereoProcessor, MidSideAtOneToOneGivesTheInputBack)
{
    test::setParameter (processor, "cp_channels", 1.0f);
    test::setParameter (processor, "cp_ratio", 1.0f);

    for (const auto& [left, right] : { std::pair { test::noise (0.9f, 4800, 1), test::noise (0.9f, 4800, 2) },
                                       std::pair { test::noise (0.5f, 4800, 3), test::noise (0.0f, 4800) } })
    {
        processor.prepareToPlay (rateHz, 512);
        const auto output = test::processInBlocks (processor, { left, right }, 512);

        for (size_t i = latency; i < output.left.size(); ++i)
        {
            ASSERT_NEAR (output.left[i], left[i - latency], 1e-6f) << i;
            ASSERT_NEAR (output.right[i], right[i - latency], 1e-6f) << i;
        }
    }
}

TEST_F (StereoProcessor, MidSideHasNoEffectOnAMonoBus)
{
    ASSERT_TRUE (processor.setBusesLayout (Processor::makeLayout (1)));
    processor.prepareToPlay (rateHz, 512);
    const auto input = test::noise (1.0f, 9600);

    std::vector<std::vector<float>> outputs;

    for (const auto channels : { 0.0f, 1.0f })
    {
        test::setParameter (processor, "cp_channels", channels);
        processor.prepareToPlay (rateHz, 512);
        auto samples = input;
        float* pointers[] { samples.data() };
        juce::AudioBuffer<float> buffer (pointers, 1, (int) samples.size());
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        outputs.push_back (samples);
    }

    EXPECT_EQ (outputs[0], outputs[1]);
}

} // namespace
} // namespace cp
