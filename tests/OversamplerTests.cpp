// The fast oversampler and colour stage against the plain ones: JUCE's own oversampler with the
// shaper evaluated by the standard library, side by side on the same signals.

#include "dsp/ColourStage.h"
#include "dsp/Oversampler.h"
#include "dsp/SimdMath.h"
#include "support/ReferenceColourStage.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cp
{
namespace
{

// Not a multiple of 17 or 512, so those runs end in a short block: 3000 = 176 * 17 + 8, and 5 *
// 512 + 440.
constexpr int signalLength = 3000;

// Holds its samples by value: a copy gives a processor buffers of its own to overwrite in place.
// Both channels must be signalLength long, as the block loops below index them by that constant.
struct NamedSignal
{
    const char* name;
    std::vector<float> left, right;
};

/** White noise, full-scale sines near the top of the band, impulses and silence. */
std::vector<NamedSignal> signalsAt (double sampleRate)
{
    std::vector<float> impulses ((size_t) signalLength), silence ((size_t) signalLength);

    // Single samples at 7, 318, 629 and so on, far enough apart to show a filter's response to
    // each. i / 311 counts 0, 1, 2, so the signs alternate: +1, -1, +1. The right channel stays
    // silent, so anything leaking across from the left would show there.
    for (size_t i = 7; i < impulses.size(); i += 311)
        impulses[i] = (i / 311) % 2 == 0 ? 1.0f : -1.0f;

    // The noise must stay first: TheOversamplerAloneGivesJucesSamples takes entry 0.
    return {
        { "noise", test::noise (1.0f, signalLength, 3), test::noise (1.0f, signalLength, 4) },
        { "sines near the top", test::sine (1.0f, 0.45 * sampleRate, sampleRate, signalLength),
                                test::sine (1.0f, 0.49 * sampleRate, sampleRate, signalLength) },
        { "impulses", impulses, silence },
        { "silence", silence, silence },
    };
}

// The greatest absolute difference at equal indices. `b` must be at least as long as `a`, whose
// size sets the loop.
float largestDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    auto largest = 0.0f;

    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max (largest, std::abs (a[i] - b[i]));

    return largest;
}

/** Runs both channels through `stage` in blocks of blockSize. */
template <typename Stage>
void processInBlocks (Stage& stage, NamedSignal& signal, int blockSize, int mode)
{
    // The stage keeps its state from block to block and writes over the signal. The last block is
    // cut to what is left, so the channel pointers never run past the end.
    for (int start = 0; start < signalLength; start += blockSize)
    {
        float* channels[] { signal.left.data() + start, signal.right.data() + start };
        stage.process (channels, 2, std::min (blockSize, signalLength - start), mode, 4.0f);
    }
}

// One run's settings. GoogleTest finds the operator<< and names a failing case as "44100 Hz,
// blocks of 17" rather than dumping its bytes.
struct SideBySideCase
{
    double sampleRate;
    int blockSize;

    friend std::ostream& operator<< (std::ostream& os, const SideBySideCase& c)
    {
        return os << c.sampleRate << " Hz, blocks of " << c.blockSize;
    }
};

class SideBySide : public testing::TestWithParam<SideBySideCase>
{
};

TEST_P (SideBySide, TheColourStageMatchesJucesOversamplerInEveryMode)
{
    const auto [sampleRate, blockSize] = GetParam();

    for (auto mode : { ColourStage::clean, ColourStage::warm, ColourStage::tape })
    {
        for (const auto& signal : signalsAt (sampleRate))
        {
            SCOPED_TRACE (std::string (signal.name) + ", mode " + std::to_string (mode));

            // Both stages are new for each mode and signal, so no filter history carries over from
            // the signal before.
            ColourStage fast;
            test::ReferenceColourStage reference;
            fast.prepare (sampleRate, blockSize);
            reference.prepare (sampleRate, blockSize);
            // Samples are compared index by index below. A latency that differed by one sample
            // would make the signals differ almost everywhere, so the test stops here instead.
            ASSERT_EQ (fast.latency, reference.latency);

            auto fastOutput = signal, referenceOutput = signal;
            processInBlocks (fast, fastOutput, blockSize, mode);
            processInBlocks (reference, referenceOutput, blockSize, mode);

            // Clean must agree exactly. The other modes may differ by 2e-6, about -114 dB of full
            // scale, because the fast stage's tanh and atan are themselves only held to within
            // 1e-6 of the standard library's.
            if (mode == ColourStage::clean)
            {
                EXPECT_EQ (fastOutput.left, referenceOutput.left);
                EXPECT_EQ (fastOutput.right, referenceOutput.right);
            }
            else
            {
                EXPECT_LE (largestDifference (fastOutput.left, referenceOutput.left), 2e-6f);
                EXPECT_LE (largestDifference (fastOutput.right, referenceOutput.right), 2e-6f);
            }
        }
    }
}

TEST_P (SideBySide, TheOversamplerAloneGivesJucesSamples)
{
    // Up, then straight down: the same filters summed in the same order as JUCE's, so the same
    // samples bit for bit.
    const auto [sampleRate, blockSize] = GetParam();
    const auto signal = signalsAt (sampleRate)[0];

    Oversampler fast;
    fast.prepare (blockSize);

    using Oversampling = juce::dsp::Oversampling<float>;
    // The second 2 is an exponent: two stages of doubling, so 4 times the rate, as the 4 *
    // numSamples below expects. The last argument asks JUCE for a latency of whole samples, so the
    // lround that follows loses nothing.
    Oversampling reference (2, 2, Oversampling::filterHalfBandFIREquiripple, true, true);
    reference.initProcessing ((size_t) blockSize);
    ASSERT_EQ (fast.getLatencySamples(), (int) std::lround (reference.getLatencyInSamples()));
    // Counted at the original rate. The oversampler is told only the block size, so the same 61
    // holds at each sample rate.
    EXPECT_EQ (fast.getLatencySamples(), 61);

    auto fastOutput = signal, referenceOutput = signal;
    auto largestUpsampledDifference = 0.0f;

    for (int start = 0; start < signalLength; start += blockSize)
    {
        const auto numSamples = std::min (blockSize, signalLength - start);
        float* fastChannels[] { fastOutput.left.data() + start, fastOutput.right.data() + start };
        float* referenceChannels[] { referenceOutput.left.data() + start, referenceOutput.right.data() + start };

        fast.processUp (fastChannels, 2, numSamples);
        juce::dsp::AudioBlock<float> block (referenceChannels, 2, (size_t) numSamples);
        // A view into the reference's own buffers, not a copy, so it is compared before that
        // object is called again.
        const auto upsampled = reference.processSamplesUp (block);

        // Checking the upsampled signal on its own tells a fault on the way up from one on the way
        // down. A block of 17 gives 68 samples per channel here.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4 * numSamples; ++i)
                largestUpsampledDifference = std::max (largestUpsampledDifference,
                                                       std::abs (fast.getUpsampled (c)[i] - upsampled.getSample (c, i)));

        fast.processDown (fastChannels, 2, numSamples);
        reference.processSamplesDown (block);
    }

    // Exactly zero, with none of the colour test's tolerance: no shaper comes between the filters
    // here.
    EXPECT_EQ (largestUpsampledDifference, 0.0f);
    EXPECT_EQ (largestDifference (fastOutput.left, referenceOutput.left), 0.0f);
    EXPECT_EQ (largestDifference (fastOutput.right, referenceOutput.right), 0.0f);
}

// With blocks of 1, each sample relies on the history kept from earlier calls. 17 leaves one
// sample over after four groups of four, and 512 is a usual host size.
INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, SideBySide,
                          testing::Values (SideBySideCase { 44100.0, 1 }, SideBySideCase { 44100.0, 17 },
                                           SideBySideCase { 44100.0, 512 }, SideBySideCase { 48000.0, 1 },
                                           SideBySideCase { 48000.0, 17 }, SideBySideCase { 48000.0, 512 },
                                           SideBySideCase { 96000.0, 1 }, SideBySideCase { 96000.0, 17 },
                                           SideBySideCase { 96000.0, 512 }));

// The array holds one pointer, so the oversampler must not look for a second. Channel 1's 256
// upsampled samples must still be the zeros that prepare left.
TEST (Oversampler, AMonoBlockLeavesTheSecondChannelAlone)
{
    Oversampler oversampler;
    oversampler.prepare (64);
    auto left = test::noise (1.0f, 64);
    float* channels[] { left.data() };

    oversampler.processUp (channels, 1, 64);
    oversampler.processDown (channels, 1, 64);

    const auto* second = oversampler.getUpsampled (1);
    EXPECT_TRUE (std::all_of (second, second + 4 * 64, [] (float s) { return s == 0.0f; }));
}

//==============================================================================
/** Inputs across the whole float range: dense near the curves' bends, then every power of ten
    up to the float maximum, both signs, and the infinities. */
std::vector<float> wholeRange()
{
    std::vector<float> inputs;

    // 40001 values from -20 to 20 in steps of 0.001.
    for (int i = -20000; i <= 20000; ++i)
        inputs.push_back ((float) i * 0.001f);

    // Repeated multiplication rounds, so the last magnitude may land just under 1e38. Even then
    // 3.3 times it is 3.3e38, still below the float maximum of about 3.4e38.
    for (auto magnitude = 1e-30f; magnitude < 1e38f; magnitude *= 10.0f)
        for (auto m : { 1.0f, 1.7f, 3.3f })
            inputs.insert (inputs.end(), { magnitude * m, -magnitude * m });

    const auto huge = std::numeric_limits<float>::max();
    const auto infinity = std::numeric_limits<float>::infinity();
    inputs.insert (inputs.end(), { huge, -huge, infinity, -infinity, 0.0f, -0.0f });

    // The test loads four floats at a time, so a count that is no multiple of 4 would make the
    // last load read past the end.
    while (inputs.size() % 4 != 0)
        inputs.push_back (0.5f);

    return inputs;
}

TEST (SimdMath, TanhAndAtanAreWithin1e6OfTheStandardLibraryEverywhere)
{
    const auto inputs = wholeRange();
    auto largestTanh = 0.0f, largestAtan = 0.0f;

    // Each group of four is computed at once, then checked lane by lane. At the infinities the
    // results must be the finite limits, 1 and pi/2 with the input's sign, or the difference would
    // break the bound.
    for (size_t i = 0; i < inputs.size(); i += 4)
    {
        float tanhs[4], atans[4];
        simd::store (tanhs, simd::tanh (simd::load (inputs.data() + i)));
        simd::store (atans, simd::atan (simd::load (inputs.data() + i)));

        for (size_t k = 0; k < 4; ++k)
        {
            largestTanh = std::max (largestTanh, std::abs (tanhs[k] - std::tanh (inputs[i + k])));
            largestAtan = std::max (largestAtan, std::abs (atans[k] - std::atan (inputs[i + k])));
        }
    }

    EXPECT_LE (largestTanh, 1e-6f);
    EXPECT_LE (largestAtan, 1e-6f);
}

TEST (SimdMath, NaNStaysNaN)
{
    // The colour stage relies on it to notice an overflow inside its oversampler.
    const auto nan = simd::broadcast (std::numeric_limits<float>::quiet_NaN());
    // A range limit built from min and max can turn NaN into the limit, an ordinary number that
    // would hide the overflow. The input is the same in each lane, so the first one speaks for all
    // four.
    float out[4];

    simd::store (out, simd::tanh (nan));
    EXPECT_TRUE (std::isnan (out[0]));
    simd::store (out, simd::atan (nan));
    EXPECT_TRUE (std::isnan (out[0]));
}

} // namespace
} // namespace cp
