#include "dsp/SampleDelay.h"

#include <gtest/gtest.h>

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
    std::iota (left.begin(), left.end(), 1.0f);
    std::iota (right.begin(), right.end(), 1001.0f);
    const auto inputLeft = left, inputRight = right;

    for (int start = 0; start < 100; start += 30)
    {
        float* channels[] { left.data() + start, right.data() + start };
        delay.process (channels, 2, std::min (30, 100 - start));
    }

    const auto expected = [&] (const std::vector<float>& input, size_t i)
    {
        return (int) i < std::max (0, length) ? 0.0f : input[i - (size_t) std::max (0, length)];
    };

    for (size_t i = 0; i < 100; ++i)
    {
        ASSERT_EQ (left[i], expected (inputLeft, i)) << i;
        ASSERT_EQ (right[i], expected (inputRight, i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Lengths, SampleDelayLength, testing::Values (-3, 0, 1, 7, 99, 150));

TEST (SampleDelay, ClearForgetsTheHistory)
{
    SampleDelay delay;
    delay.resize (4);
    std::vector<float> samples (8, 1.0f);
    float* channels[] { samples.data() };
    delay.process (channels, 1, 8);

    delay.clear();
    samples.assign (8, 2.0f);
    delay.process (channels, 1, 8);

    EXPECT_EQ (samples, (std::vector<float> { 0, 0, 0, 0, 2, 2, 2, 2 }));
    EXPECT_EQ (delay.getLength(), 4);
}

} // namespace
} // namespace cp
