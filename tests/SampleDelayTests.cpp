/*
 * Checks a delay line that works in place on one or more channels: fixed lengths, clearing, and
 * the crossfade that a change of length sets off. Fixed lengths are compared with the input
 * shifted by index, changes with ReferenceDelay, which looks every sample up in the full history.
 * The delay has to be sized with resize or prepare before it processes, and setLength is called
 * between process calls.
 */
#include "dsp/SampleDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace cp
{
namespace
{

class SampleDelayLength : public testing::TestWithParam<int> {};

TEST_P (SampleDelayLength, DelaysBothChannelsByExactlyItsLengthAcrossBlocks)
{
    const auto length = GetParam();
    SampleDelay delay;
    delay.resize (length);

    std::vector<float> left (100), right (100);
    // The ramps start at 1 and 1001, so no input sample can pass for the zeros at the start, and
    // swapped channels would show.
    std::iota (left.begin(), left.end(), 1.0f);
    std::iota (right.begin(), right.end(), 1001.0f);
    const auto inputLeft = left, inputRight = right;

    // Blocks of 30, 30, 30 and 10 samples, so the history has to carry over from call to call.
    for (int start = 0; start < 100; start += 30)
    {
        float* channels[] { left.data() + start, right.data() + start };
        delay.process (channels, 2, std::min (30, 100 - start));
    }

    const auto expected = [&] (const std::vector<float>& input, size_t i)
    {
        // A negative length acts as 0. With length 7, sample 7 is the first to carry input, namely
        // input[0].
        return (int) i < std::max (0, length) ? 0.0f : input[i - (size_t) std::max (0, length)];
    };

    for (size_t i = 0; i < 100; ++i)
    {
        ASSERT_EQ (left[i], expected (inputLeft, i)) << i;
        ASSERT_EQ (right[i], expected (inputRight, i)) << i;
    }
}

// 99 lets just one input sample through in 100, and 150 is longer than the signal, so all of its
// output is zero.
INSTANTIATE_TEST_SUITE_P (Lengths, SampleDelayLength, testing::Values (-3, 0, 1, 7, 99, 150));

TEST (SampleDelay, ClearForgetsTheHistory)
{
    SampleDelay delay;
    delay.resize (4);
    std::vector<float> samples (8, 1.0f);
    float* channels[] { samples.data() };
    delay.process (channels, 1, 8);

    // Without this the four ones still in the line would come out before the twos. The length
    // itself has to survive, as the last check shows.
    delay.clear();
    samples.assign (8, 2.0f);
    delay.process (channels, 1, 8);

    EXPECT_EQ (samples, (std::vector<float> { 0, 0, 0, 0, 2, 2, 2, 2 }));
    EXPECT_EQ (delay.getTargetLength(), 4);
}

/** The delay one sample at a time, from the whole history: the crossfade as documented. */
struct ReferenceDelay
{
    std::vector<float> history;
    // A position of -1 means that no crossfade is running; otherwise it counts the fade samples
    // already done.
    int length = 0, fadeFrom = 0, fadeSamples = 0, position = -1;

    float step (float x, int target)
    {
        history.push_back (x);
        const auto at = [&] (int delay) { return (int) history.size() - 1 - delay < 0 ? 0.0f : history[history.size() - 1 - (size_t) delay]; };

        // A target is looked at only when no fade is running, and only its latest value counts.
        // The fade begun at 1500 ends with sample 1539, so the request for 17 at 1520 is replaced
        // by the one for 18 at 1521 and never heard.
        if (position < 0 && target != length)
        {
            fadeFrom = length;
            length = target;
            position = 0;
        }

        if (position < 0)
            return at (length);

        const auto from = at (fadeFrom), to = at (length);
        // With 40 fade samples the weight runs from 1/40 to 1, so the last one is wholly at the
        // new length. Multiplying by the reciprocal can round differently from a division, which
        // matters because the results are compared exactly.
        const auto t = (float) (position + 1) * (1.0f / (float) fadeSamples);
        position = position + 1 == fadeSamples ? -1 : position + 1;
        return from + (to - from) * t;
    }
};

TEST (SampleDelay, ALengthChangeCrossfadesAtAnyBlockSize)
{
    // Lengths asked for now and then, some during a crossfade (taken up when it ends), some
    // beyond the maximum (clamped), on a signal where a jump would show.
    constexpr int maximum = 300, fade = 40, total = 3000;
    const std::vector<std::pair<int, int>> requests { { 0, 0 }, { 100, 120 }, { 130, 5 }, { 500, 300 }, { 510, 999 },
                                                      { 900, 0 }, { 1500, 299 }, { 1520, 17 }, { 1521, 18 }, { 2400, 0 } };

    std::vector<float> input ((size_t) total);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin (0.01f * (float) i) + 0.001f * (float) i;

    std::vector<float> expected;
    ReferenceDelay reference { {}, 0, 0, fade };
    size_t next = 0;
    int target = 0;

    for (int i = 0; i < total; ++i)
    {
        if (next < requests.size() && requests[next].first == i)
            target = std::clamp (requests[next++].second, 0, maximum);

        expected.push_back (reference.step (input[(size_t) i], target));
    }

    // Block size 1 spreads a fade over 40 calls, while 1000 can hold a whole fade inside one call.
    for (const auto blockSize : { 1, 7, 64, 1000 })
    {
        SampleDelay delay;
        delay.prepare (maximum, fade, 0);
        auto left = input, right = input;
        next = 0;

        for (int start = 0; start < total;)
        {
            // Each block starts at the next request or runs to its end.
            auto end = std::min (total, start + blockSize);
            // Takes up every request that is due, so the next one lies after start and the block
            // cut off below is never empty. 999 is passed on unclamped, so the delay itself has to
            // limit it to 300.
            while (next < requests.size() && requests[next].first <= start)
                delay.setLength (requests[next++].second);
            if (next < requests.size())
                end = std::min (end, requests[next].first);

            float* channels[] { left.data() + start, right.data() + start };
            delay.process (channels, 2, end - start);
            start = end;
        }

        for (size_t i = 0; i < (size_t) total; ++i)
        {
            ASSERT_EQ (left[i], expected[i]) << "block " << blockSize << ", sample " << i;
            ASSERT_EQ (right[i], expected[i]) << "block " << blockSize << ", sample " << i;
        }
    }
}

TEST (SampleDelay, ALengthChangeNeverStepsTheOutput)
{
    // A ramp's output moves by at most 1 + (change / crossfade) per sample.
    SampleDelay delay;
    delay.prepare (480, 480, 0);
    std::vector<float> ramp (4000);
    std::iota (ramp.begin(), ramp.end(), 0.0f);
    float* first[] { ramp.data() };
    float* rest[] { ramp.data() + 1000 };

    delay.process (first, 1, 1000);
    delay.setLength (480);
    delay.process (rest, 1, 3000);

    // The change of 480 over a crossfade of 480 adds at most 1 to the ramp's own step of 1; the
    // last term allows for rounding.
    for (size_t i = 1001; i < ramp.size(); ++i)
        ASSERT_LE (std::abs (ramp[i] - ramp[i - 1]), 1.0f + 1.0f + 1e-3f) << i;

    // Long after the fade the delay is exactly 480 samples: 3999 - 480 = 3519.
    EXPECT_EQ (ramp.back(), 3999.0f - 480.0f);
}

} // namespace
} // namespace cp
