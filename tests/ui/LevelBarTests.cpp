#include "UiTestSupport.h"
#include "ui/LevelBar.h"

#include <gtest/gtest.h>

#include <string>

namespace qrwui
{
namespace
{

/** An editor-sized bar (26 x 170); its segments are read back from the rendered pixels. */
struct Bar
{
    Bar() { bar.setSize (26, 170); }

    /** Lit segments from the bottom up, as a string of 0 and 1. */
    std::string litSegments (float levelDb, float peakDb)
    {
        bar.levelDb = levelDb;
        bar.peakDb = peakDb;
        const auto image = test::snapshot (bar);

        // Segment i is centred pitch * (i + 0.5) above the bottom of the 148 px segment area.
        const auto pitch = 148.0f / 18.0f;
        std::string lit;

        for (int i = 0; i < LevelBar::numSegments; ++i)
        {
            const auto centre = image.getPixelAt (13, (int) (4.0f + 148.0f - pitch * ((float) i + 0.5f)));
            lit += centre.getBrightness() > 0.5f ? '1' : '0';
        }

        return lit;
    }

    LevelBar bar;
};

struct LightCase { float level, peak; const char* lit; };

std::ostream& operator<< (std::ostream& os, const LightCase& c) { return os << "level_" << c.level << "_peak_" << c.peak; }

class LevelBarLighting : public testing::TestWithParam<LightCase> {};

TEST_P (LevelBarLighting, LightsSegmentsUpToTheLevelAndTheOneNearestThePeak)
{
    Bar bar;
    EXPECT_EQ (bar.litSegments (GetParam().level, GetParam().peak), GetParam().lit);
}

INSTANTIATE_TEST_SUITE_P (Levels, LevelBarLighting, testing::Values (
    //                          segment 0 (bottom) ... 17 (top)
    LightCase { -120.0f, -120.0f, "000000000000000000" },
    LightCase { -20.0f, -120.0f, "111111111100000000" },
    LightCase { 0.0f, -120.0f, "111111111111111111" },
    LightCase { 6.0f, -120.0f, "111111111111111111" },
    LightCase { -30.0f, -6.0f, "111111100000000100" },  // the peak marker alone above the level
    LightCase { -120.0f, -4.235f, "000000000000000000" }, // half-way between two thresholds
    LightCase { -120.0f, 1.41f, "000000000000000000" },
    LightCase { -120.0f, -49.41f, "000000000000000000" }));

TEST (LevelBar, LevelEqualToAThresholdLightsThatSegment)
{
    Bar bar;

    for (int i = 0; i < LevelBar::numSegments; ++i)
    {
        const auto lit = bar.litSegments (LevelBar::segmentThreshold (i), -120.0f);
        EXPECT_EQ (lit, std::string ((size_t) i + 1, '1') + std::string ((size_t) (17 - i), '0')) << "segment " << i;
    }
}

TEST (LevelBar, SegmentsAreGreenThenAmberThenRed)
{
    Bar bar;
    bar.bar.levelDb = 0.0f;
    const auto image = test::snapshot (bar.bar);
    const auto segmentColour = [&] (int i) { return image.getPixelAt (13, (int) (152.0f - 148.0f / 18.0f * ((float) i + 0.5f))); };

    EXPECT_TRUE (test::closeTo (segmentColour (12), juce::Colour (0xff9fd08a)));
    EXPECT_TRUE (test::closeTo (segmentColour (13), juce::Colour (0xffffb547)));
    EXPECT_TRUE (test::closeTo (segmentColour (15), juce::Colour (0xffffb547)));
    EXPECT_TRUE (test::closeTo (segmentColour (16), juce::Colour (0xffc8452f)));
}

struct SegmentChange
{
    float level, peak;          // painted
    float newLevel, newPeak;    // then written
    bool repaint;

    friend std::ostream& operator<< (std::ostream& os, const SegmentChange& c)
    {
        return os << c.level << "_" << c.peak << "_to_" << c.newLevel << "_" << c.newPeak;
    }
};

class LevelBarChange : public testing::TestWithParam<SegmentChange> {};

TEST_P (LevelBarChange, AsksForARepaintOnlyWhenOtherSegmentsLight)
{
    const auto& c = GetParam();
    Bar bar;
    EXPECT_TRUE (bar.bar.litSegmentsChanged()) << "never painted";

    bar.litSegments (c.level, c.peak);
    EXPECT_FALSE (bar.bar.litSegmentsChanged()) << "just painted";

    bar.bar.levelDb = c.newLevel;
    bar.bar.peakDb = c.newPeak;
    EXPECT_EQ (bar.bar.litSegmentsChanged(), c.repaint);
}

INSTANTIATE_TEST_SUITE_P (Changes, LevelBarChange, testing::Values (
    SegmentChange { -120.0f, -120.0f, -121.2f, -120.25f, false }, // silence falling further
    SegmentChange { -10.0f, -10.0f, -11.2f, -10.25f, false },     // within one segment's step
    SegmentChange { -10.0f, -10.0f, -13.0f, -13.0f, true },       // level and peak drop below a threshold
    SegmentChange { -30.0f, -6.0f, -30.0f, -7.5f, true },         // the peak marker moves down a segment
    SegmentChange { -120.0f, -120.0f, -48.0f, -120.0f, true }));  // the bottom segment lights

class ShortLevelBar : public testing::TestWithParam<int> {};

TEST_P (ShortLevelBar, TooShortForItsSegmentsShowsOnlyTheWell)
{
    LevelBar bar;
    bar.setSize (26, GetParam());

    bar.levelDb = 0.0f;
    const auto allLit = test::snapshot (bar);
    bar.levelDb = -120.0f;
    const auto noneLit = test::snapshot (bar);

    EXPECT_TRUE (test::samePixels (allLit, noneLit));
}

// Inner heights of 0, 18 (1 px pitch) and 36 (2 px pitch: segments of no height).
INSTANTIATE_TEST_SUITE_P (Heights, ShortLevelBar, testing::Values (22, 40, 58));

} // namespace
} // namespace qrwui
