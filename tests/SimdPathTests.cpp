// The AVX and SSE2 kernels side by side: units prepared on either path give the same samples, bit
// for bit, for every kind of signal and every block length (whole vectors, their tails and single
// samples). Built for Linux and, under Wine, for Windows, where it also proves that the AVX kernels
// run in a module whose stack is aligned to 16 bytes only. On aarch64, where NEON is the only path,
// the four-lane operations are checked to follow SSE2's rules where the two instruction sets differ;
// the samples themselves are compared with x86-64's by scripts/test-arm64.sh.

#include "dsp/ColourStage.h"
#include "dsp/Oversampler.h"
#include "dsp/SimdPath.h"
#include "dsp/SimdVector.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>

namespace cp
{
namespace
{

constexpr int capacity = 512;
constexpr int signalLength = 6000;

/** Block lengths in turn: whole AVX runs, SSE2 tails, single samples and odd lengths. */
constexpr std::array<int, 7> blockLengths { 512, 1, 7, 33, 100, 256, 3 };

struct ScopedSimdPath
{
    explicit ScopedSimdPath (SimdPath path) noexcept { forceSimdPath (path); }
    ~ScopedSimdPath() { forceSimdPath (std::nullopt); }
};

struct NamedSignal
{
    const char* name;
    std::array<std::vector<float>, 2> channels;
};

/** Noise, full-scale sines near the top of the band, impulses and silence. */
std::vector<NamedSignal> signalsAt (double sampleRate)
{
    std::vector<float> impulses ((size_t) signalLength), silence ((size_t) signalLength);

    for (size_t i = 5; i < impulses.size(); i += 277)
        impulses[i] = (i / 277) % 2 == 0 ? 1.0f : -1.0f;

    return {
        { "noise", { test::noise (1.0f, signalLength, 11), test::noise (1.0f, signalLength, 12) } },
        { "sines near the top", { test::sine (1.0f, 0.47 * sampleRate, sampleRate, signalLength),
                                  test::sine (1.0f, 0.4999 * sampleRate, sampleRate, signalLength) } },
        { "impulses", { impulses, silence } },
        { "silence", { silence, silence } },
    };
}

/** The first sample whose bits differ, or -1. */
long firstDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    if (a.size() != b.size())
        return 0;

    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp (&a[i], &b[i], sizeof (float)) != 0)
            return (long) i;

    return -1;
}

/** Everything a unit puts out for a signal, in order. */
using Outputs = std::vector<float>;

/** Calls process (channels, numChannels, numSamples) for consecutive blocks of the signal's
    first numChannels channels, cycling through blockLengths. */
template <typename Process>
void inBlocks (NamedSignal& signal, int numChannels, Process&& process)
{
    size_t next = 0;

    for (int start = 0; start < signalLength;)
    {
        const auto numSamples = std::min (blockLengths[next++ % blockLengths.size()], signalLength - start);
        float* channels[] { signal.channels[0].data() + start, signal.channels[1].data() + start };
        process (channels, numChannels, numSamples);
        start += numSamples;
    }
}

/** The oversampler, up then down: the 4x signal of every block, then the output. */
Outputs oversample (NamedSignal signal, int numChannels)
{
    Oversampler oversampler;
    oversampler.prepare (capacity);
    Outputs upsampled;

    inBlocks (signal, numChannels, [&] (float* const* channels, int n, int numSamples)
    {
        oversampler.processUp (channels, n, numSamples);

        for (int c = 0; c < n; ++c)
            upsampled.insert (upsampled.end(), oversampler.getUpsampled (c), oversampler.getUpsampled (c) + 4 * numSamples);

        oversampler.processDown (channels, n, numSamples);
    });

    for (int c = 0; c < numChannels; ++c)
        upsampled.insert (upsampled.end(), signal.channels[(size_t) c].begin(), signal.channels[(size_t) c].end());

    return upsampled;
}

/** The oversampler through its two phases, each phase scaled on its way. */
Outputs oversampleByPhases (NamedSignal signal, int numChannels)
{
    Oversampler oversampler;
    oversampler.prepare (capacity);

    inBlocks (signal, numChannels, [&] (float* const* channels, int n, int numSamples)
    {
        oversampler.processUpToPhases (channels, n, numSamples);

        for (int c = 0; c < n; ++c)
            for (int phase = 0; phase < 2; ++phase)
                for (int i = 0; i < 2 * numSamples; ++i)
                    oversampler.getUpsampledPhase (c, phase)[i] *= 0.75f;

        oversampler.processDownFromPhases (channels, n, numSamples);
    });

    Outputs output;

    for (int c = 0; c < numChannels; ++c)
        output.insert (output.end(), signal.channels[(size_t) c].begin(), signal.channels[(size_t) c].end());

    return output;
}

/** Not a mode: Clean, Warm and Tape by turns, a block each, Clean between the others. */
constexpr int switching = -1;

/** The colour stage in one mode, or switching. */
Outputs colour (NamedSignal signal, int numChannels, int mode, double sampleRate)
{
    ColourStage stage;
    stage.prepare (sampleRate, capacity);
    size_t block = 0;

    inBlocks (signal, numChannels, [&] (float* const* channels, int n, int numSamples)
    {
        constexpr std::array<int, 4> turns { ColourStage::clean, ColourStage::warm, ColourStage::clean, ColourStage::tape };
        stage.process (channels, n, numSamples, mode == switching ? turns[block++ % turns.size()] : mode, 4.0f);
    });

    Outputs output;

    for (int c = 0; c < numChannels; ++c)
        output.insert (output.end(), signal.channels[(size_t) c].begin(), signal.channels[(size_t) c].end());

    return output;
}

/** The outputs of `run` on the SSE2 path and on the AVX path. */
template <typename Run>
std::pair<Outputs, Outputs> onBothPaths (Run&& run)
{
    std::pair<Outputs, Outputs> outputs;

    {
        const ScopedSimdPath sse2 { SimdPath::sse2 };
        outputs.first = run();
    }

    {
        const ScopedSimdPath avx { SimdPath::avx };
        outputs.second = run();
    }

    return outputs;
}

#if QRW_SIMD_X86
TEST (SimdPath, IsAvxWhereTheCpuHasItUnlessSse2IsAskedFor)
{
    std::cout << "[ this CPU: " << (cpuSupportsAvx() ? "AVX" : "SSE2 only")
              << "; units prepared now take the " << getChosenSimdPathName() << " path ]" << std::endl;

    const auto* requested = std::getenv ("QRW_SIMD");
    const auto sse2Requested = requested != nullptr && std::string (requested) == "sse2";
    EXPECT_EQ (chooseSimdPath(), cpuSupportsAvx() && ! sse2Requested ? SimdPath::avx : SimdPath::sse2);

    {
        const ScopedSimdPath sse2 { SimdPath::sse2 };
        EXPECT_EQ (chooseSimdPath(), SimdPath::sse2);

        Oversampler oversampler;
        oversampler.prepare (capacity);
        EXPECT_EQ (oversampler.getSimdPath(), SimdPath::sse2);
    }

    {
        // AVX is taken only where the CPU has it, even when forced.
        const ScopedSimdPath avx { SimdPath::avx };
        EXPECT_EQ (chooseSimdPath(), cpuSupportsAvx() ? SimdPath::avx : SimdPath::sse2);

        ColourStage stage;
        stage.prepare (48000.0, capacity);
        EXPECT_EQ (stage.getSimdPath(), chooseSimdPath());
    }
}
#else
TEST (SimdPath, IsNeonOnAarch64WhateverIsAskedFor)
{
    EXPECT_EQ (chooseSimdPath(), SimdPath::neon);
    EXPECT_STREQ (getChosenSimdPathName(), "neon");
    EXPECT_FALSE (cpuSupportsAvx());

    for (const auto path : { SimdPath::sse2, SimdPath::avx })
    {
        const ScopedSimdPath forced { path };
        EXPECT_EQ (chooseSimdPath(), SimdPath::neon);

        ColourStage stage;
        stage.prepare (48000.0, capacity);
        EXPECT_EQ (stage.getSimdPath(), SimdPath::neon);
    }
}
#endif

/** The four lanes of v. */
std::array<float, 4> lanesOf (simd::Float4 v)
{
    std::array<float, 4> lanes;
    simd::store (lanes.data(), v);
    return lanes;
}

/** A value the optimiser cannot see through. GCC folds vector instructions on constants by C's
    rules, not the instruction's (its truncation saturates and takes a NaN to 0, as SSE2's does
    not), so the operations under test must see run-time values. */
float atRunTime (float x)
{
    volatile float opaque = x;
    return opaque;
}

/** The bits of a float, to tell zeros and NaNs apart. */
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Where SSE2 and NEON differ, the four-lane operations do what SSE2 does, on both: the minimum and
// maximum give their second operand for a NaN and for two zeros (NEON's would give the NaN, and
// -0 as the minimum), and truncation gives INT_MIN for a NaN and out of range (NEON's saturates).
TEST (SimdVector, FollowsSse2WhereTheInstructionSetsDiffer)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    struct Case { float a, b, minimum, maximum; };
    const std::array<Case, 4> cases {{
        { nan, 2.0f, 2.0f, 2.0f },
        { 2.0f, nan, nan, nan },
        { -0.0f, 0.0f, 0.0f, 0.0f },
        { 0.0f, -0.0f, -0.0f, -0.0f },
    }};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.a) + " and " + std::to_string (c.b));
        const auto a = simd::broadcast (atRunTime (c.a));
        const auto b = simd::broadcast (atRunTime (c.b));
        const auto minimum = lanesOf (simd::minimum (a, b))[0];
        const auto maximum = lanesOf (simd::maximum (a, b))[0];
        EXPECT_EQ (std::isnan (minimum), std::isnan (c.minimum));
        EXPECT_EQ (std::isnan (maximum), std::isnan (c.maximum));

        if (! std::isnan (c.minimum))
        {
            EXPECT_EQ (bitsOf (minimum), bitsOf (c.minimum));
            EXPECT_EQ (bitsOf (maximum), bitsOf (c.maximum));
        }
    }

    const std::array<float, 4> inputs { atRunTime (-2.75f), atRunTime (3e9f), atRunTime (-3e9f),
                                        atRunTime (nan) };
    std::array<int, 4> truncated;
    const auto asFloats = lanesOf (simd::bitsAsFloat (simd::truncateToInt (simd::load (inputs.data()))));
    std::memcpy (truncated.data(), asFloats.data(), sizeof truncated);
    EXPECT_EQ (truncated, (std::array<int, 4> { -2, INT_MIN, INT_MIN, INT_MIN }));
}

class BothSimdPaths : public testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        if (! cpuSupportsAvx())
            GTEST_SKIP() << "no AVX on this machine: only the " << getChosenSimdPathName() << " path runs here";
    }
};

TEST_P (BothSimdPaths, GiveTheSameSamplesInEveryUnit)
{
    const auto sampleRate = GetParam();

    for (const auto& signal : signalsAt (sampleRate))
    {
        for (const auto numChannels : { 1, 2 })
        {
            SCOPED_TRACE (std::string (signal.name) + ", " + std::to_string (numChannels) + " channel(s)");

            const auto up = onBothPaths ([&] { return oversample (signal, numChannels); });
            EXPECT_EQ (firstDifference (up.first, up.second), -1) << "oversampler, up and down";

            const auto phases = onBothPaths ([&] { return oversampleByPhases (signal, numChannels); });
            EXPECT_EQ (firstDifference (phases.first, phases.second), -1) << "oversampler, by phases";

            for (const auto mode : { (int) ColourStage::clean, (int) ColourStage::warm, (int) ColourStage::tape, switching })
            {
                const auto coloured = onBothPaths ([&] { return colour (signal, numChannels, mode, sampleRate); });
                EXPECT_EQ (firstDifference (coloured.first, coloured.second), -1) << "colour stage, mode " << mode;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, BothSimdPaths, testing::Values (44100.0, 48000.0, 96000.0));

} // namespace
} // namespace cp
