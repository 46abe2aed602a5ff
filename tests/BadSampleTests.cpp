// Samples that are not finite numbers (NaN, +-infinity) and huge finite samples: the signal path
// must come back to normal as soon as the input does, and its meters must stay finite.

#include "dsp/ColourStage.h"
#include "dsp/Compressor.h"
#include "plugin/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace cp
{
namespace
{

constexpr auto notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr auto infinity = std::numeric_limits<float>::infinity();

/** NaN, +inf and -inf in turn, starting at `phase` of that cycle. */
std::vector<float> badSamples (int numSamples, int phase = 0)
{
    const float cycle[] { notANumber, infinity, -infinity };
    std::vector<float> samples ((size_t) numSamples);

    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = cycle[(i + (size_t) phase) % 3];

    return samples;
}

/** Position of the first sample that is not finite, or -1. */
long firstNonFinite (const std::vector<float>& samples)
{
    const auto found = std::find_if (samples.begin(), samples.end(), [] (float s) { return ! std::isfinite (s); });
    return found == samples.end() ? -1 : (long) (found - samples.begin());
}

/** Position of the first sample where the two differ (NaN differs from everything), or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return (long) std::min (a.size(), b.size());

    const auto [left, right] = std::mismatch (a.begin(), a.end(), b.begin());
    return left == a.end() ? -1 : (long) (left - a.begin());
}

double rmsDb (const std::vector<float>& samples, size_t start)
{
    double sum = 0.0;

    for (auto i = start; i < samples.size(); ++i)
        sum += (double) samples[i] * (double) samples[i];

    return 10.0 * std::log10 (sum / (double) (samples.size() - start));
}

//==============================================================================
// The units alone: a bad sample must act exactly like a silent one, so a unit that saw a stretch
// of bad samples and one that saw zeros there give the same output everywhere else, bit for bit.

/** A stereo signal with loud noise left, a quieter low sine right, and a stretch of bad samples
    in the left channel (and, when `both`, in the right one). */
struct Stimulus
{
    static constexpr size_t badStart = 2000, badLength = 700, length = 9600;

    explicit Stimulus (bool both)
        : left (test::noise (0.9f, (int) length, 5)), right (test::sine (0.3f, 70.0, 48000.0, (int) length))
    {
        zeroedLeft = left;
        zeroedRight = right;
        const auto bad = badSamples ((int) badLength);

        for (size_t i = 0; i < badLength; ++i)
        {
            left[badStart + i] = bad[i];
            zeroedLeft[badStart + i] = 0.0f;

            if (both)
            {
                right[badStart + i] = bad[(i + 1) % badLength];
                zeroedRight[badStart + i] = 0.0f;
            }
        }
    }

    std::vector<float> left, right, zeroedLeft, zeroedRight;
};

TEST (CompressorBadSamples, NonFiniteDetectorInputCountsAsSilence)
{
    struct Case { float sidechainHz; bool both; };

    for (const auto c : { Case { 0.0f, false }, Case { 0.0f, true }, Case { 100.0f, false }, Case { 100.0f, true } })
    {
        SCOPED_TRACE (testing::Message() << "side-chain " << c.sidechainHz << " Hz, both channels " << c.both);
        Stimulus stimulus (c.both);
        CompressorSettings settings;
        settings.thresholdDb = -24.0f;
        settings.sidechainHz = c.sidechainHz;

        Compressor bad, zeroed;
        std::vector<float> reportedBad, reportedZeroed;

        for (auto* compressor : { &bad, &zeroed })
            compressor->prepare (48000.0);

        for (size_t start = 0; start < Stimulus::length; start += 480)
        {
            float* badChannels[] { stimulus.left.data() + start, stimulus.right.data() + start };
            float* zeroedChannels[] { stimulus.zeroedLeft.data() + start, stimulus.zeroedRight.data() + start };
            bad.process (badChannels, 2, 480, settings);
            zeroed.process (zeroedChannels, 2, 480, settings);
            reportedBad.push_back (bad.reportedGainDb);
            reportedZeroed.push_back (zeroed.reportedGainDb);
        }

        // The bad samples themselves pass through the gain; everything else is the same.
        for (size_t i = 0; i < Stimulus::badLength; ++i)
        {
            stimulus.left[Stimulus::badStart + i] = stimulus.zeroedLeft[Stimulus::badStart + i];
            stimulus.right[Stimulus::badStart + i] = stimulus.zeroedRight[Stimulus::badStart + i];
        }

        EXPECT_EQ (firstDifference (reportedBad, reportedZeroed), -1);
        EXPECT_LT (reportedZeroed.back(), -3.0f); // the test signal really compresses
        EXPECT_EQ (firstDifference (stimulus.left, stimulus.zeroedLeft), -1);
        EXPECT_EQ (firstDifference (stimulus.right, stimulus.zeroedRight), -1);
    }
}

TEST (CompressorBadSamples, StateLeftNonFiniteBySettingsRecoversOnceTheyAreFinite)
{
    // Settings are the only way left to make the envelope or the gain non-finite; one block with
    // such a setting must not leave the compressor stuck once the settings are sane again.
    struct Case { const char* name; float CompressorSettings::*setting; float value; };

    for (const auto c : { Case { "threshold", &CompressorSettings::thresholdDb, notANumber },
                          Case { "ratio", &CompressorSettings::ratio, notANumber },
                          Case { "attack", &CompressorSettings::attackMs, notANumber },
                          Case { "release", &CompressorSettings::releaseMs, notANumber },
                          Case { "make-up", &CompressorSettings::makeupDb, infinity } })
    {
        SCOPED_TRACE (c.name);
        CompressorSettings settings;
        settings.sidechainHz = 100.0f;
        auto broken = settings;
        broken.*c.setting = c.value;

        Compressor compressor, fresh;
        compressor.prepare (48000.0);
        fresh.prepare (48000.0);

        auto left = test::noise (0.9f, 480, 9), right = left;
        float* channels[] { left.data(), right.data() };
        compressor.process (channels, 2, 480, broken);

        const auto input = test::square (1.0f, 96, 24000);
        test::StereoSignal output { input, input }, reference { input, input };

        for (size_t start = 0; start < input.size(); start += 480)
        {
            float* outputChannels[] { output.left.data() + start, output.right.data() + start };
            float* referenceChannels[] { reference.left.data() + start, reference.right.data() + start };
            compressor.process (outputChannels, 2, 480, settings);
            fresh.process (referenceChannels, 2, 480, settings);
        }

        EXPECT_EQ (firstNonFinite (output.left), -1);
        EXPECT_NEAR (compressor.reportedGainDb, fresh.reportedGainDb, 0.01f);
        EXPECT_NEAR (output.left.back(), reference.left.back(), 1e-4f);
    }
}

TEST (ColourStageBadSamples, NonFiniteInputEntersAsSilenceInEveryMode)
{
    for (const auto mode : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        Stimulus stimulus (true);
        ColourStage bad, zeroed;

        for (auto* stage : { &bad, &zeroed })
            stage->prepare (48000.0, 512);

        for (size_t start = 0; start < Stimulus::length; start += 512)
        {
            const auto length = (int) std::min<size_t> (512, Stimulus::length - start);
            float* badChannels[] { stimulus.left.data() + start, stimulus.right.data() + start };
            float* zeroedChannels[] { stimulus.zeroedLeft.data() + start, stimulus.zeroedRight.data() + start };
            bad.process (badChannels, 2, length, mode, 4.0f);
            zeroed.process (zeroedChannels, 2, length, mode, 4.0f);
        }

        EXPECT_EQ (firstDifference (stimulus.left, stimulus.zeroedLeft), -1);
        EXPECT_EQ (firstDifference (stimulus.right, stimulus.zeroedRight), -1);
    }
}

TEST (ColourStageBadSamples, TheOversamplerAloneKeepsANaNForGood)
{
    // Why the stage keeps non-finite samples out of its oversampler: built as the stage builds
    // it, the oversampler rounds its latency up with a recursive all-pass, so one NaN is never
    // flushed out, not even by a second of silence.
    using Oversampling = juce::dsp::Oversampling<float>;
    Oversampling oversampler (2, 2, Oversampling::filterHalfBandFIREquiripple, true, true);
    oversampler.initProcessing (512);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    buffer.setSample (0, 100, notANumber);

    for (int block = 0; block < 100; ++block)
    {
        if (block > 0)
            buffer.clear();

        juce::dsp::AudioBlock<float> audio (buffer);
        oversampler.processSamplesUp (audio);
        oversampler.processSamplesDown (audio);
    }

    EXPECT_FALSE (std::isfinite (buffer.getSample (0, 511)));
}

TEST (ColourStageBadSamples, OverflowInsideTheOversamplerIsFlushed)
{
    // Finite samples at the float maximum with alternating signs overflow the up-sampling filter
    // to +inf and -inf, and their sum to NaN, which the oversampler's fractional delay (a
    // recursive all-pass) would otherwise keep for good.
    const auto maximum = std::numeric_limits<float>::max();

    for (const auto mode : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
    {
        SCOPED_TRACE (testing::Message() << "mode " << mode);
        ColourStage stage;
        stage.prepare (48000.0, 512);

        auto extremeLeft = test::square (maximum, 1, 512), extremeRight = extremeLeft;
        float* extremeChannels[] { extremeLeft.data(), extremeRight.data() };
        stage.process (extremeChannels, 2, 512, mode, 4.0f);

        auto after = test::noise (0.5f, 4800);
        auto reference = after;

        for (size_t start = 0; start < after.size(); start += 480)
        {
            float* channels[] { after.data() + start };
            stage.process (channels, 1, 480, mode, 4.0f);
        }

        EXPECT_EQ (firstNonFinite (after), -1);

        // Once the extreme block has left the stage, it works as a freshly prepared one would.
        ColourStage fresh;
        fresh.prepare (48000.0, 512);
        for (size_t start = 0; start < reference.size(); start += 480)
        {
            float* channels[] { reference.data() + start };
            fresh.process (channels, 1, 480, mode, 4.0f);
        }

        EXPECT_NEAR (rmsDb (after, 2400), rmsDb (reference, 2400), 0.1);
    }
}

//==============================================================================
// The whole processor.

struct PathCase { int colour; float mix; };
std::ostream& operator<< (std::ostream& os, const PathCase& c) { return os << "colour" << c.colour << "_mix" << c.mix; }

/** A processor at 48 kHz in blocks of 512, with the side-chain high-pass on, so that every
    recursive state of the path is in use. */
class ProcessorBadSamples : public testing::TestWithParam<PathCase>
{
protected:
    static constexpr int blockSize = 512;
    static constexpr int oneSecond = 48000;

    static void configure (Processor& processor)
    {
        test::setParameter (processor, "cp_color", (float) GetParam().colour);
        test::setParameter (processor, "cp_mix", GetParam().mix);
        test::setParameter (processor, "cp_sidechain", 120.0f);
        test::setParameter (processor, "cp_threshold", -30.0f);
        processor.prepareToPlay (48000.0, blockSize);
    }

    /** A sine at -6 dBFS with noise under it, different in the two channels. */
    static test::StereoSignal music (int numSamples, juce::int64 seed)
    {
        auto left = test::sine (0.5f, 220.0, 48000.0, numSamples);
        auto right = test::sine (0.4f, 330.0, 48000.0, numSamples);
        const auto hiss = test::noise (0.05f, numSamples, seed);

        for (size_t i = 0; i < left.size(); ++i)
        {
            left[i] += hiss[i];
            right[i] -= hiss[i];
        }

        return { left, right };
    }

    static void expectFiniteMeters (const Processor& processor)
    {
        EXPECT_TRUE (std::isfinite (processor.gainReductionDb.load())) << processor.gainReductionDb.load();
        EXPECT_TRUE (std::isfinite (processor.inputLevelDb.load())) << processor.inputLevelDb.load();
        EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load())) << processor.outputLevelDb.load();
    }

    Processor processor, fresh;
};

TEST_P (ProcessorBadSamples, ABlockOfNaNAndInfinityLeavesNoTrace)
{
    configure (processor);
    configure (fresh);

    test::processInBlocks (processor, music (oneSecond / 4, 1), blockSize);

    test::processInBlocks (processor, { badSamples (blockSize), badSamples (blockSize, 1) }, blockSize);
    expectFiniteMeters (processor);

    // Every following block is finite from its first sample on.
    const auto input = music (oneSecond, 2);
    test::StereoSignal output;

    for (int start = 0; start < oneSecond; start += blockSize)
    {
        const auto end = std::min (start + blockSize, oneSecond);
        auto block = test::processInBlocks (processor,
                                            { { input.left.begin() + start, input.left.begin() + end },
                                              { input.right.begin() + start, input.right.begin() + end } },
                                            blockSize);
        ASSERT_EQ (firstNonFinite (block.left), -1) << "block at " << start;
        ASSERT_EQ (firstNonFinite (block.right), -1) << "block at " << start;
        output.left.insert (output.left.end(), block.left.begin(), block.left.end());
        output.right.insert (output.right.end(), block.right.begin(), block.right.end());
    }

    expectFiniteMeters (processor);

    // After a second, the processor is where a freshly prepared one fed the same second is.
    const auto reference = test::processInBlocks (fresh, input, blockSize);
    const auto lastTenth = (size_t) (oneSecond - oneSecond / 10);

    EXPECT_LT (fresh.gainReductionDb.load(), -3.0f); // the test signal really compresses
    EXPECT_NEAR (processor.gainReductionDb.load(), fresh.gainReductionDb.load(), 0.1f);
    EXPECT_NEAR (processor.outputLevelDb.load(), fresh.outputLevelDb.load(), 0.1f);
    EXPECT_NEAR (rmsDb (output.left, lastTenth), rmsDb (reference.left, lastTenth), 0.1);
    EXPECT_NEAR (rmsDb (output.right, lastTenth), rmsDb (reference.right, lastTenth), 0.1);
}

TEST_P (ProcessorBadSamples, HugeFiniteInputGivesFiniteOutputAndMeters)
{
    configure (processor);

    // Observed at 1e30 (600 dBFS): the detector level stays finite and the compressor settles at
    // about -422 dB, so Clean ends near 2.4e9 (188 dBFS), after passing up to 2.4e30 (the 10 dB
    // of automatic make-up) in the first milliseconds, before the attack. Warm and Tape saturate
    // everything to within about +-1.2. A partly dry mix puts 5e29 to 7e29 of dry signal at the
    // output (594 to 597 dBFS); even 12 dB of output gain keeps that far below the float maximum
    // (3.4e38, 771 dB).
    const auto huge = test::square (1e30f, 48, oneSecond / 2);
    const auto output = test::processInBlocks (processor, { huge, test::noise (1e30f, oneSecond / 2) }, blockSize);

    EXPECT_EQ (firstNonFinite (output.left), -1);
    EXPECT_EQ (firstNonFinite (output.right), -1);
    expectFiniteMeters (processor);
    EXPECT_NEAR (processor.inputLevelDb.load(), 600.0f, 0.01f);
    EXPECT_LT (processor.gainReductionDb.load(), -400.0f);
}

INSTANTIATE_TEST_SUITE_P (ColoursAndMixes, ProcessorBadSamples, testing::Values (
    PathCase { 0, 100.0f },
    PathCase { 1, 100.0f },
    PathCase { 2, 100.0f },
    PathCase { 0, 50.0f },
    PathCase { 1, 30.0f }));

TEST (ProcessorBypassBadSamples, BadBlockLeavesTheDryPathClean)
{
    // Bypass and the dry mix share one delay line: bad samples fed to it while bypassed must not
    // come out once processing resumes.
    Processor processor;
    test::setParameter (processor, "cp_mix", 50.0f);
    processor.prepareToPlay (48000.0, 512);

    auto left = badSamples (512), right = badSamples (512, 2);
    float* channels[] { left.data(), right.data() };
    juce::AudioBuffer<float> buffer (channels, 2, 512);
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);

    const auto input = test::noise (0.5f, 2048);
    const auto output = test::processInBlocks (processor, { input, input }, 512);

    EXPECT_EQ (firstNonFinite (output.left), -1);
    EXPECT_EQ (firstNonFinite (output.right), -1);
    EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load()));
}

TEST (ProcessorBadParameters, ANaNFromTheHostPlaysAsTheParametersDefault)
{
    // JUCE keeps whatever value a host sets, NaN included; the audio path reads it as the default.
    const auto input = test::noise (0.5f, 2048);
    Processor reference;
    reference.prepareToPlay (48000.0, 512);
    const auto expected = test::processInBlocks (reference, { input, input }, 512);

    for (int index = 0; index < (int) numParameters; ++index)
    {
        Processor processor;
        processor.prepareToPlay (48000.0, 512);
        processor.getParameters()[index]->setValueNotifyingHost (notANumber);

        const auto* parameter = processor.getParameters()[index];
        const auto output = test::processInBlocks (processor, { input, input }, 512);
        EXPECT_EQ (firstNonFinite (output.left), -1) << parameter->getName (32);
        EXPECT_TRUE (std::isfinite (processor.outputLevelDb.load())) << parameter->getName (32);

        // A switch turns a NaN into off by itself; the others keep it, and play as their default.
        if (std::isnan (parameter->getValue()))
            EXPECT_EQ (output.left, expected.left) << parameter->getName (32);
    }
}

} // namespace
} // namespace cp
