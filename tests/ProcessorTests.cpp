/*
 * Runs the whole processor on synthetic signals and checks output samples, meters, latency, bus
 * layouts and bypass. The usual path is to set parameters, prepare, process a signal in blocks and
 * compare the result with the input shifted by getLatencySamples(). Parameters set before
 * prepareToPlay apply in full from the first sample, while those set afterwards ramp, and several
 * tests depend on that difference. Tests that skip prepareToPlay rely on the constructor leaving
 * the processor ready. Where two runs should do the same arithmetic, samples are compared exactly
 * rather than within a tolerance.
 */
#include "plugin/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace cp
{
namespace
{

using test::StereoSignal;

struct Meters
{
    float gainReduction, input, output;
    bool operator== (const Meters& other) const
    {
        return gainReduction == other.gainReduction && input == other.input && output == other.output;
    }
};

Meters readMeters (const Processor& processor)
{
    // The braces fill the fields by position: gain reduction, input, output. These are three
    // separate loads, so they belong together only while no block is being processed.
    return { processor.gainReductionDb.load(), processor.inputLevelDb.load(), processor.outputLevelDb.load() };
}

/** Settings under which the whole path is the input delayed by the latency. */
void makeTransparent (Processor& processor)
{
    // Ratio 1 gives no gain reduction at any level, and zero make-up and colour 0 (Clean) add
    // nothing. The auto make-up switch is left as it is; a test that needs a manual make-up gain
    // has to turn it off itself.
    test::setParameter (processor, "cp_ratio", 1.0f);
    test::setParameter (processor, "cp_makeup", 0.0f);
    test::setParameter (processor, "cp_color", 0.0f);
}

TEST (Processor, ConstructedReadyWithMetersAtRest)
{
    Processor processor;
    EXPECT_GT (processor.getLatencySamples(), 0);
    // Silence reads as -120 dB and no reduction as 0 dB. The extra parentheses keep the commas
    // inside the braces from splitting the macro's argument.
    EXPECT_TRUE (readMeters (processor) == (Meters { 0.0f, -120.0f, -120.0f }));
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.apvts.state.getType().toString(), "QRWCompressor");
    EXPECT_EQ (processor.apvts.state.getProperty ("preset").toString(), "Init");
}

TEST (Processor, LatencyIsTheSameAfterEveryPrepare)
{
    Processor processor;
    // Read before any prepareToPlay, as a host may do. The same count must then hold from 22.05 to
    // 192 kHz and for blocks of 4 to 2048, so the latency is fixed in samples, not in time.
    const auto constructed = processor.getLatencySamples();

    for (const auto& [sampleRate, blockSize] : { std::pair { 44100.0, 512 }, { 48000.0, 64 }, { 96000.0, 2048 },
                                                { 22050.0, 4 }, { 192000.0, 333 } })
    {
        processor.prepareToPlay (sampleRate, blockSize);
        EXPECT_EQ (processor.getLatencySamples(), constructed) << sampleRate << " / " << blockSize;
    }
}

/** Channel counts of the main buses and the side-chain key; 0 is a disabled bus, 6 is 5.1. */
struct LayoutCase { int inputChannels, outputChannels; bool supported; int keyChannels = 0; };
// gtest prints a failing case through this operator, for example "2in_1out_0key".
std::ostream& operator<< (std::ostream& os, const LayoutCase& c)
{
    return os << c.inputChannels << "in_" << c.outputChannels << "out_" << c.keyChannels << "key";
}

class BusLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, OnlyMatchingMonoOrStereoIsAccepted)
{
    Processor processor;
    juce::AudioProcessor::BusesLayout layout;
    // The position in the list decides the role: input bus 0 is the main input, input bus 1 the
    // key.
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (GetParam().inputChannels));
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (GetParam().keyChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (GetParam().outputChannels));
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), GetParam().supported);
}

// The key may be wider or narrower than the main buses, as in mono with a stereo key. What gets
// refused is main buses that differ, a disabled main input, or 5.1 on the main buses or the key.
INSTANTIATE_TEST_SUITE_P (Layouts, BusLayouts, testing::Values (
    LayoutCase { 1, 1, true },
    LayoutCase { 2, 2, true },
    LayoutCase { 1, 2, false },
    LayoutCase { 2, 1, false },
    LayoutCase { 0, 2, false },
    LayoutCase { 6, 6, false },
    LayoutCase { 1, 1, true, 1 },
    LayoutCase { 1, 1, true, 2 },
    LayoutCase { 2, 2, true, 1 },
    LayoutCase { 2, 2, true, 2 },
    LayoutCase { 2, 2, false, 6 },
    LayoutCase { 1, 2, false, 1 }));

TEST (Processor, CleanWithoutCompressionIsTheInputDelayedByTheLatency)
{
    Processor processor;
    makeTransparent (processor);
    processor.prepareToPlay (44100.0, 256);

    // 3000 is no multiple of 256, so the run ends with a short block of 184 samples.
    const auto input = test::noise (1.0f, 3000);
    const auto output = test::processInBlocks (processor, { input, input }, 256);
    const auto latency = (size_t) processor.getLatencySamples();

    for (size_t i = 0; i < input.size(); ++i)
    {
        // The first samples, as many as the latency, must be exact zeros, and after them no gain
        // or mix stage may round a sample.
        const auto expected = i < latency ? 0.0f : input[i - latency];
        ASSERT_EQ (output.left[i], expected) << i;
        ASSERT_EQ (output.right[i], expected) << i;
    }
}

TEST (Processor, FullScaleSquareSettlesAtMinus6dBFS)
{
    Processor processor; // the defaults: -18 dB, 3:1, 6 dB knee, auto make-up, clean
    processor.prepareToPlay (48000.0, 512);

    const auto input = test::square (1.0f, 96, 48000);
    const auto output = test::processInBlocks (processor, { input, input }, 512);

    // A full-scale square keeps the level at 0 dB, 18 dB over the threshold and past the 3 dB that
    // the knee reaches above it, so the reduction is 18 * (1 - 1/3) = 12 dB. Auto make-up gives 6
    // dB back, which leaves -6 dBFS, or 10^(-6/20) = 0.5012. Only the end of the signal is read,
    // once the envelope has settled.
    EXPECT_NEAR (processor.gainReductionDb.load(), -12.0f, 1e-3f);
    EXPECT_NEAR (std::abs (output.left.back()), 0.5012f, 1e-4f);
    EXPECT_NEAR (processor.outputLevelDb.load(), -6.0f, 0.01f);
    EXPECT_EQ (processor.inputLevelDb.load(), 0.0f);
}

TEST (Processor, OverLongBlockIsProcessedInChunksOfTheCapacity)
{
    Processor chunked, reference;

    // Both have the same capacity of 256, so the only difference is how the calls are cut. A
    // colour and a partial mix are switched on so that state carried from chunk to chunk shows in
    // the output.
    for (auto* processor : { &chunked, &reference })
    {
        test::setParameter (*processor, "cp_color", 1.0f);
        test::setParameter (*processor, "cp_mix", 70.0f);
        processor->prepareToPlay (48000.0, 256);
    }

    const auto left = test::noise (0.9f, 1000, 3), right = test::noise (0.5f, 1000, 4);
    const auto whole = test::processInBlocks (chunked, { left, right }, 1000);
    const auto inPieces = test::processInBlocks (reference, { left, right }, 256); // 256, 256, 256, 232

    EXPECT_EQ (whole.left, inPieces.left);
    EXPECT_EQ (whole.right, inPieces.right);
    // The reference's meters describe its last block of 232 samples, so the single long call has
    // to end on that same reading.
    EXPECT_TRUE (readMeters (chunked) == readMeters (reference));
}

TEST (Processor, TinyPrepareStillProcessesSixteenSampleBlocksWhole)
{
    Processor tiny, reference;
    // Prepared for 4 samples but fed 16: the output must equal that of a processor prepared for
    // 16.
    tiny.prepareToPlay (48000.0, 4);
    reference.prepareToPlay (48000.0, 16);

    const auto input = test::noise (1.0f, 160);
    EXPECT_EQ (test::processInBlocks (tiny, { input, input }, 16).left,
               test::processInBlocks (reference, { input, input }, 16).left);
}

TEST (Processor, MixChangeCrossfadesLinearlyOver20ms)
{
    Processor processor;
    makeTransparent (processor);
    // Wet and dry must differ for the fade to be visible. With auto off, the manual 6 dB applies
    // and lifts 0.25 to about 0.4988.
    test::setParameter (processor, "cp_auto", 0.0f);
    test::setParameter (processor, "cp_makeup", 6.0f);
    processor.prepareToPlay (48000.0, 2048);

    // With a constant input the delay drops out of the sums, since the delayed dry signal is 0.25
    // too once the line has filled. The first run fills it and gives the settled wet level.
    const std::vector<float> constant (4096, 0.25f);
    const auto settled = test::processInBlocks (processor, { constant, constant }, 2048);
    const auto wet = settled.left.back();
    ASSERT_NEAR (wet, 0.25f * std::pow (10.0f, 6.0f / 20.0f), 1e-4f);

    test::setParameter (processor, "cp_mix", 0.0f);
    const auto fading = test::processInBlocks (processor, { constant, constant }, 2048);

    const auto rampLength = 960; // floor (0.02 * 48000)
    for (int i = 0; i < 1200; ++i)
    {
        // The i + 1 means that the first sample is already one step down: i = 0 gives 959/960, i =
        // 479 gives 0.5 and an output near 0.374, and i = 959 reaches 0, where the clamp holds it.
        const auto mix = std::max (0.0f, 1.0f - (float) (i + 1) / (float) rampLength);
        ASSERT_NEAR (fading.left[(size_t) i], (wet - 0.25f) * mix + 0.25f, 1e-5f) << i;
    }
}

/** The largest |y[n+1] - 2 y[n] + y[n-1]| over samples [from, to) of a channel. */
float largestSecondDifference (const std::vector<float>& y, size_t from, size_t to)
{
    auto largest = 0.0f;
    // Starting at 1 at the earliest keeps y[n - 1] inside the vector, and the upper bound does the
    // same for y[n + 1]. A jump stands out against a smooth tone: the samples 0, 0, 1 give a
    // second difference of 1.
    for (auto n = std::max<size_t> (from, 1); n + 1 < std::min (to, y.size()); ++n)
        largest = std::max (largest, std::abs (y[n + 1] - 2.0f * y[n] + y[n - 1]));
    return largest;
}

TEST (Processor, ColourSwitchesOnASustainedToneDoNotClick)
{
    // A -6 dBFS 1 kHz tone with the threshold at 0 dB, in blocks of 100: a cut from one colour to
    // another shows as a spike in the output's second difference. Within 60 ms of each switch,
    // one turned round halfway through its fade included, it stays within 1.5 times the largest
    // that any colour gives on its own.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 100;
    const auto tone = test::sine (0.5f, 1000.0, sampleRate, 48000);

    // Each call builds its own processor, so no run inherits a fade or an envelope from another. A
    // switch is made just before the block with its number, and only the left channel is returned.
    const auto play = [&] (const std::vector<std::pair<int, int>>& switches) // block, colour
    {
        Processor processor;
        test::setParameter (processor, "cp_threshold", 0.0f);
        processor.prepareToPlay (sampleRate, blockSize);
        auto output = tone, right = tone;

        for (int block = 0; block * blockSize < (int) tone.size(); ++block)
        {
            for (const auto& [at, colour] : switches)
                if (at == block)
                    test::setParameter (processor, "cp_color", (float) colour);

            // The buffer refers to the vectors' memory, so the tone is overwritten in place. 48000
            // samples make 480 whole blocks of 100, so the last one ends exactly at the end of the
            // data.
            float* channels[] { output.data() + block * blockSize, right.data() + block * blockSize };
            juce::AudioBuffer<float> buffer (channels, 2, blockSize);
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
        }

        return output;
    };

    auto steady = 0.0f;
    // The yardstick: each colour is held from block 0 and measured over the second half only,
    // which leaves out the start-up.
    for (const auto colour : { 0, 1, 2 })
        steady = std::max (steady, largestSecondDifference (play ({ { 0, colour } }), 24000, 48000));

    ASSERT_GT (steady, 0.0f);

    const std::vector<std::pair<int, int>> switches {
        { 0, 0 }, { 60, 2 }, { 100, 1 }, { 140, 0 }, { 180, 1 }, { 220, 2 }, // Clean, Tape, Warm, Clean, Warm, Tape
        { 260, 1 }, { 262, 2 },                                            // Warm, and back halfway through its fade
        { 300, 0 }, { 302, 2 } };                                          // Clean, and back
    const auto output = play (switches);
    const auto window = (size_t) (0.06 * sampleRate);

    // Entry 0 only sets the starting colour, so the checks begin with the second entry.
    for (size_t k = 1; k < switches.size(); ++k)
    {
        const auto at = (size_t) (switches[k].first * blockSize);
        // Starting at at - 1 takes in the difference that spans the cut itself. The window is 2880
        // samples: for the switch at block 60 it runs from 6000 to 8880, clear of the next one at
        // 10000, while the windows of the quick pairs at 260/262 and 300/302 overlap on purpose of
        // the sequence.
        EXPECT_LE (largestSecondDifference (output, at - 1, at + window), 1.5f * steady)
            << "after the switch to colour " << switches[k].second << " at block " << switches[k].first
            << ": " << largestSecondDifference (output, at - 1, at + window) / steady << " times the steady largest";
    }
}

TEST (Processor, OutputGainIsRampedAndMetered)
{
    Processor processor;
    makeTransparent (processor);
    // No prepareToPlay follows, so the new gain is reached by a ramp from 0 dB. The 960 samples
    // below are 20 ms at 48 kHz.
    test::setParameter (processor, "cp_output", 12.0f);

    const auto input = test::square (1.0f, 100, 9600);
    const auto output = test::processInBlocks (processor, { input, input }, 512);
    const auto latency = (size_t) processor.getLatencySamples();
    const auto finalGain = (float) std::pow (10.0, 12.0 / 20.0);

    for (size_t i = latency; i < 1200; ++i)
    {
        // The ramp counts output samples from the first one on, latency included, so it uses i and
        // not i - latency. The target is 10^(12/20), about 3.98, so i = 479 gives roughly 2.49.
        const auto gain = i < 960 ? 1.0f + (finalGain - 1.0f) * (float) (i + 1) / 960.0f : finalGain;
        ASSERT_NEAR (output.left[i], input[i - latency] * gain, 1e-4f) << i;
    }

    EXPECT_NEAR (processor.outputLevelDb.load(), 12.0f, 0.01f);
}

TEST (Processor, ZeroMixStillCompressesButOutputsTheDelayedDry)
{
    Processor processor;
    test::setParameter (processor, "cp_mix", 0.0f);
    test::setParameter (processor, "cp_color", 2.0f);
    test::setParameter (processor, "cp_output", -6.0f);
    processor.prepareToPlay (48000.0, 512);

    const auto input = test::square (1.0f, 96, 4800);
    const auto output = test::processInBlocks (processor, { input, input }, 512);
    const auto latency = (size_t) processor.getLatencySamples();
    const auto gain = (float) std::pow (10.0, -6.0 / 20.0);

    // The compressor keeps running and metering though none of it is heard. The run is short, so
    // this asks for more than 10 dB rather than for the settled value.
    EXPECT_LT (processor.gainReductionDb.load(), -10.0f);
    // Exact equality: at zero mix nothing of the wet path may leak in, and the output gain, set
    // before prepareToPlay, applies without a ramp.
    for (size_t i = latency; i < input.size(); ++i)
        ASSERT_EQ (output.left[i], input[i - latency] * gain) << i;
}

TEST (Processor, BypassIsDelayedLikeTheProcessedPath)
{
    Processor processor;
    makeTransparent (processor);
    processor.prepareToPlay (48000.0, 512);
    const auto latency = processor.getLatencySamples();

    std::vector<float> impulse (512, 0.0f);
    impulse[100] = 1.0f;

    auto bypassed = impulse;
    float* channels[] { bypassed.data() };
    juce::AudioBuffer<float> buffer (channels, 1, 512);
    juce::MidiBuffer midi;
    // The bypassed call gets a single channel while the processed one below gets two. The impulse
    // has to leave the delay within this block, so the latency must be under 412 samples;
    // otherwise it would turn up in the processed run.
    processor.processBlockBypassed (buffer, midi);

    const auto processed = test::processInBlocks (processor, { impulse, impulse }, 512);

    EXPECT_EQ (bypassed[(size_t) (100 + latency)], 1.0f);
    // All samples but one are exact zeros, so the bypass neither smears the impulse nor repeats
    // it.
    EXPECT_EQ (std::count (bypassed.begin(), bypassed.end(), 0.0f), 511);
    EXPECT_EQ (processed.left[(size_t) (100 + latency)], 1.0f);
}

TEST (Processor, BypassToggleKeepsTheStreamContinuous)
{
    Processor processor;
    makeTransparent (processor);
    processor.prepareToPlay (48000.0, 128);
    const auto latency = (size_t) processor.getLatencySamples();

    // Alternate bypassed and processed blocks: the dry path carries on through the same delay.
    const auto input = test::noise (0.5f, 1024);
    // Both copies are overwritten in place; the untouched input stays as the reference.
    auto left = input, right = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < 1024; start += 128)
    {
        float* channels[] { left.data() + start, right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, 128);

        if ((start / 128) % 2 == 0)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }

    // Processed blocks start with the wet path's own history, which only saw processed blocks;
    // the bypassed blocks must be exactly the delayed input.
    for (size_t i = latency; i < input.size(); ++i)
    {
        // Blocks with an even number are the bypassed ones. At their start, i - latency reaches
        // back into the processed block before, so the match also proves that processBlock feeds
        // the same delay.
        if ((i / 128) % 2 == 0)
        {
            ASSERT_EQ (left[i], input[i - latency]) << i;
        }
    }
}

TEST (Processor, MonoLayoutProcessesOneChannel)
{
    Processor processor;
    // The layout is set before prepareToPlay, and an ASSERT stops the test if it is refused, since
    // the one-channel buffers below need it.
    ASSERT_TRUE (processor.setBusesLayout (Processor::makeLayout (1)));
    processor.prepareToPlay (48000.0, 512);

    auto samples = test::square (1.0f, 96, 48000);
    for (size_t start = 0; start < samples.size(); start += 512)
    {
        float* channels[] { samples.data() + start };
        // 48000 is 93 blocks of 512 and a rest of 384, so the last buffer is cut short to stay
        // inside the vector.
        juce::AudioBuffer<float> buffer (channels, 1, (int) std::min<size_t> (512, samples.size() - start));
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    EXPECT_NEAR (std::abs (samples.back()), 0.5012f, 1e-4f);
    EXPECT_NEAR (processor.gainReductionDb.load(), -12.0f, 1e-3f);
}

TEST (Processor, EmptyBlocksChangeNothingButSurplusOutputs)
{
    Processor processor;
    const auto input = test::noise (0.5f, 512);
    test::processInBlocks (processor, { input, input }, 512);
    const auto before = readMeters (processor);

    // Two channels of zero samples: the meters must keep their last reading and not fall back to
    // the one for silence.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    processor.processBlock (empty, midi);
    EXPECT_TRUE (readMeters (processor) == before);
}

struct LevelCase { float peak, expectedDb; };
std::ostream& operator<< (std::ostream& os, const LevelCase& c) { return os << "peak=" << c.peak; }


class InputLevel : public testing::TestWithParam<LevelCase> {};

TEST_P (InputLevel, IsTheBlockPeakInDecibelsWithoutClamp)
{
    Processor processor;
    std::vector<float> samples (512, 0.0f);
    // A single negative sample away from the block's edges: the meter has to take absolute values
    // and look at the whole block.
    samples[17] = -GetParam().peak;
    test::processInBlocks (processor, { samples, samples }, 512);
    EXPECT_NEAR (processor.inputLevelDb.load(), GetParam().expectedDb, 1e-4f);
}

// The level is 20 * log10 (peak): 2.0 gives 6.0206 and 1e-7 gives -140. So -120 is what pure
// silence reads, not a lower limit.
INSTANTIATE_TEST_SUITE_P (Peaks, InputLevel, testing::Values (
    LevelCase { 0.0f, -120.0f },
    LevelCase { 1e-7f, -140.0f },
    LevelCase { 1.0f, 0.0f },
    LevelCase { 2.0f, 6.0206f }));

TEST (Processor, SilenceReleasesTheGainReduction)
{
    Processor processor;
    const auto loud = test::square (1.0f, 96, 9600);
    test::processInBlocks (processor, { loud, loud }, 512);
    const auto compressed = processor.gainReductionDb.load();

    const std::vector<float> silence (9600, 0.0f);
    test::processInBlocks (processor, { silence, silence }, 512);

    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -120.0f);
    // Reduction is a negative number of dB, so "greater" means less of it. Starting from -12, the
    // result must lie between -6 and 0: more than half released, but not yet gone.
    EXPECT_GT (processor.gainReductionDb.load(), compressed * 0.5f);
    EXPECT_LT (processor.gainReductionDb.load(), 0.0f);
}

} // namespace
} // namespace cp
