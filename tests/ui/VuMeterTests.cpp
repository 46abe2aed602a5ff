/*
 * Checks a VuMeter both through its geometry and through the pixels it paints. The Meter fixture
 * sets the needle value directly and renders at once; tests turn decibels into angles, angles into
 * pixels, and then look there for red or ink. Each render also fixes the needle position that
 * needleHasMoved() compares with, so the repaint tests render before they move the needle.
 */
#include "UiTestSupport.h"
#include "ui/DesignScale.h"
#include "ui/Palette.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qrwui
{
namespace
{

/** The editor's gain-reduction meter (or its mirror image), 300 x 160. */
struct Meter
{
    // The six ticks stay the same whatever range is passed; only the ends of the scale change.
    explicit Meter (bool gainReductionMode = true, float minDb = -20.0f, float maxDb = 0.0f)
        : meter ("GAIN REDUCTION", minDb, maxDb, { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }, gainReductionMode)
    {
        meter.setSize (300, 160);
    }

    juce::Image render (float needleDb)
    {
        meter.needleDb = needleDb;
        return test::snapshot (meter);
    }

    // Angles are in radians clockwise from straight up, so negative ones lie to the left. At angle
    // 0 and the default radius of 132.48, the point is about (150, 42).
    juce::Point<int> pixelOnScale (float radius, float angle) const
    {
        const auto geometry = meter.getGeometry();
        return geometry.pivot.getPointOnCircumference (radius, angle).toInt();
    }

    VuMeter meter;
};

// No colour passes both tests, as red needs a red channel above 150 and ink one below 100; blended
// edge pixels may pass neither. Alpha is ignored, so a transparent pixel counts as ink and samples
// must lie where the meter has painted.
bool isRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 90; }
bool isInk (juce::Colour c) { return c.getRed() < 100 && c.getGreen() < 100 && c.getBlue() < 100; }

/** Whether any pixel of the 3 x 3 block around `centre` passes `test`: thin lines cover their
    centre pixel only partly. */
bool anyAround (const juce::Image& image, juce::Point<int> centre, bool (*test) (juce::Colour))
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (test (image.getPixelAt (centre.x + dx, centre.y + dy)))
                return true;

    return false;
}

// The right and bottom edges are exclusive, so a 20 x 10 area examines 200 pixels.
int countPixels (const juce::Image& image, juce::Rectangle<int> area, bool (*test) (juce::Colour))
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += test (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

TEST (VuMeter, FaceArcAndPivotFollowTheBounds)
{
    Meter m;
    const auto geometry = m.meter.getGeometry();

    // The 300 x 160 bounds lose 8 px on each side: 300 - 16 = 284 and 160 - 16 = 144.
    EXPECT_EQ (geometry.face, juce::Rectangle<float> (8.0f, 8.0f, 284.0f, 144.0f));
    EXPECT_NEAR (geometry.radius, 132.48f, 1.0e-3f); // the height limit wins over the width's 158.65
    EXPECT_FLOAT_EQ (geometry.pivot.x, 150.0f);
    EXPECT_NEAR (geometry.pivot.y, 174.48f, 1.0e-3f); // 22.48 px below the face
}

struct AngleCase { float db, radians; };

std::ostream& operator<< (std::ostream& os, const AngleCase& c) { return os << c.db << "_dB"; }

class VuMeterAngle : public testing::TestWithParam<AngleCase> {};

TEST_P (VuMeterAngle, ScaleIsLinearInDecibelsAndClampedAtBothEnds)
{
    Meter m;
    EXPECT_NEAR (m.meter.angleForDb (GetParam().db), GetParam().radians, 1.0e-5f);
}

// The 20 dB span covers 1.64 rad with -10 dB upright, which is 0.082 rad per dB: -6 dB gives 4 x
// 0.082 = 0.328. The last two cases lie off the scale and take the angle of the nearer end.
INSTANTIATE_TEST_SUITE_P (Ticks, VuMeterAngle, testing::Values (
    AngleCase { -20.0f, -0.82f },
    AngleCase { -15.0f, -0.41f },
    AngleCase { -10.0f, 0.0f },
    AngleCase { -6.0f, 0.328f },
    AngleCase { -3.0f, 0.574f },
    AngleCase { 0.0f, 0.82f },
    AngleCase { -35.0f, -0.82f },
    AngleCase { 4.0f, 0.82f }));

// `start` and `end` are in decibels. `redNumber` follows the fixture's tick order, from -20 to 0.
struct ZoneCase { bool gainReductionMode; float start, end; bool redNumber[6]; };

std::ostream& operator<< (std::ostream& os, const ZoneCase& c)
{
    return os << (c.gainReductionMode ? "gain_reduction" : "level");
}

class VuMeterRedZone : public testing::TestWithParam<ZoneCase> {};

TEST_P (VuMeterRedZone, ZoneArcAndItsNumbersAreRedTheRestInk)
{
    const auto& c = GetParam();
    Meter m (c.gainReductionMode);
    const auto zone = m.meter.getRedZone();
    EXPECT_NEAR (zone.getStart(), c.start, 1.0e-5f);
    EXPECT_NEAR (zone.getEnd(), c.end, 1.0e-5f);

    // At -10 the needle stands clear of both red zones and points at a number that is ink in
    // either mode, so it does not disturb the colour checks.
    const auto image = m.render (-10.0f);
    const auto radius = m.meter.getGeometry().radius;

    // The arc outside the scale line is red inside the zone only.
    const auto middleOfZone = m.meter.angleForDb ((c.start + c.end) * 0.5f);
    // Both values fall between ticks and 2 dB away from the needle. The zone middles are -17 dB
    // for gain reduction and -1.4 dB for level.
    const auto outsideZone = m.meter.angleForDb (c.gainReductionMode ? -8.0f : -12.0f);
    EXPECT_TRUE (anyAround (image, m.pixelOnScale (radius + 3.0f, middleOfZone), isRed));
    EXPECT_FALSE (anyAround (image, m.pixelOnScale (radius + 3.0f, outsideZone), isRed));

    for (size_t i = 0; i < m.meter.ticks.size(); ++i)
    {
        const auto angle = m.meter.angleForDb (m.meter.ticks[i]);

        // Tick lines are ink, also where they cross the red arc.
        EXPECT_TRUE (anyAround (image, m.pixelOnScale (radius + 3.0f, angle), isInk)) << "tick " << m.meter.ticks[i];

        // The middle of the number's box holds red or ink glyphs, never both.
        const auto numberCentre = m.pixelOnScale (radius + 20.0f, angle);
        // The box is centred 20 px outside the arc, beyond the needle's tip at 6 px, so the
        // needle's ink is not counted as part of a number.
        const auto digits = juce::Rectangle<int> (20, 10).withCentre (numberCentre);
        const auto red = countPixels (image, digits, isRed);
        const auto ink = countPixels (image, digits, isInk);

        // More than 5 matching pixels shows that a glyph was really drawn, while a single pixel of
        // the other colour fails the check.
        if (c.redNumber[i])
        {
            EXPECT_GT (red, 5) << "number " << m.meter.ticks[i];
            EXPECT_EQ (ink, 0) << "number " << m.meter.ticks[i];
        }
        else
        {
            EXPECT_GT (ink, 5) << "number " << m.meter.ticks[i];
            EXPECT_EQ (red, 0) << "number " << m.meter.ticks[i];
        }
    }
}

// The level zone starts at -2.8, so the tick at -3 stays just outside it and only 0 is red. The
// gain-reduction zone ends at -14 and takes in -20 and -15.
INSTANTIATE_TEST_SUITE_P (Modes, VuMeterRedZone, testing::Values (
    //                                    20     15     10     6      3      0
    ZoneCase { true, -20.0f, -14.0f, { true, true, false, false, false, false } },
    ZoneCase { false, -2.8f, 0.0f, { false, false, false, false, false, true } }));

TEST (VuMeter, NeedleBeyondEitherEndIsDrawnAtThatEnd)
{
    Meter m;
    const auto atLeftEnd = m.render (-20.0f);
    const auto atRightEnd = m.render (0.0f);

    // Exact equality works because a clamped value gives the same angle as the end itself. The
    // last check proves that the needle does alter the picture.
    EXPECT_TRUE (test::samePixels (m.render (-35.0f), atLeftEnd));
    EXPECT_TRUE (test::samePixels (m.render (4.0f), atRightEnd));
    EXPECT_FALSE (test::samePixels (atLeftEnd, atRightEnd));
}

TEST (VuMeter, NeedlePointsAtItsValue)
{
    Meter m;
    const auto radius = m.meter.getGeometry().radius;
    // This point is 20 px inside the arc, on the needle's path. Rendering again at 0 dB shows that
    // the ink found there belongs to the needle and not to the scale.
    const auto onNeedleAtMinus6 = m.pixelOnScale (radius - 20.0f, m.meter.angleForDb (-6.0f));

    EXPECT_TRUE (anyAround (m.render (-6.0f), onNeedleAtMinus6, isInk));
    EXPECT_FALSE (anyAround (m.render (0.0f), onNeedleAtMinus6, isInk));
}

TEST (VuMeter, ScaleWithoutWidthPutsTheNeedleAtTheLeftEnd)
{
    // With equal ends, the linear mapping would divide by a zero span. Values below, at and above
    // that single point must all give exactly the left-end angle.
    Meter m (true, -6.0f, -6.0f);

    for (auto db : { -30.0f, -6.0f, 0.0f })
        EXPECT_EQ (m.meter.angleForDb (db), -0.82f) << db;

    const auto radius = m.meter.getGeometry().radius;
    const auto onNeedle = m.pixelOnScale (radius - 20.0f, -0.82f);
    EXPECT_TRUE (anyAround (m.render (0.0f), onNeedle, isInk));
}

struct NeedleMove
{
    float scale;
    float pixels; // how far the tip moves from where it was painted
    bool repaint;

    friend std::ostream& operator<< (std::ostream& os, const NeedleMove& m) { return os << m.scale << "_" << m.pixels << "px"; }
};

class VuMeterNeedleMove : public testing::TestWithParam<NeedleMove> {};

TEST_P (VuMeterNeedleMove, AsksForARepaintOnceTheTipMovesAPixel)
{
    const auto& c = GetParam();
    // Declared before the meter, so the meter is destroyed first and leaves its parent while that
    // still exists. The scale is set on this window, not on the meter.
    juce::Component window;
    setDesignScale (window, c.scale);
    Meter m;
    window.addAndMakeVisible (m.meter);
    // The size grows with the scale, 600 x 320 at 2.0, so the geometry keeps its unscaled units
    // and is multiplied by the scale below.
    m.meter.setSize (juce::roundToInt (300.0f * c.scale), juce::roundToInt (160.0f * c.scale));

    EXPECT_TRUE (m.meter.needleHasMoved()) << "never painted";

    m.render (-10.0f);
    EXPECT_FALSE (m.meter.needleHasMoved()) << "just painted";

    // The tip lies 6 units beyond the scale's arc; 20 dB span 1.64 rad.
    const auto tipRadius = (m.meter.getGeometry().radius + 6.0f) * c.scale;
    // Converts a tip movement in pixels to decibels. At scale 1 the tip radius is 132.48 + 6 =
    // 138.48, so 1.1 px is about 0.0079 rad or 0.097 dB, and the needle goes to about -9.90.
    m.meter.needleDb = -10.0f + c.pixels / tipRadius * 20.0f / 1.64f;
    EXPECT_EQ (m.meter.needleHasMoved(), c.repaint);
}

INSTANTIATE_TEST_SUITE_P (Moves, VuMeterNeedleMove, testing::Values (
    NeedleMove { 1.0f, 0.0f, false },
    NeedleMove { 1.0f, 0.9f, false },
    NeedleMove { 1.0f, 1.1f, true },
    NeedleMove { 1.0f, -1.1f, true },
    NeedleMove { 2.0f, 0.9f, false },
    NeedleMove { 2.0f, 1.1f, true },
    NeedleMove { 0.75f, 1.1f, true }));

TEST (VuMeter, ANeedleBeyondTheEndThatStaysThereAsksForNoRepaint)
{
    Meter m;
    // Both -25 and -22 are clamped to -20 dB, so the tip stays at -0.82 rad although the value
    // changes by 3 dB.
    m.render (-25.0f);
    m.meter.needleDb = -22.0f; // overshooting below the scale: still drawn at its left end
    EXPECT_FALSE (m.meter.needleHasMoved());
}

TEST (VuMeter, IgnoresTheMouse)
{
    Meter m;
    // Both flags start as true, so the test passes only if the call sets them to false.
    bool interceptsSelf = true, interceptsChildren = true;
    m.meter.getInterceptsMouseClicks (interceptsSelf, interceptsChildren);

    EXPECT_FALSE (interceptsSelf);
    EXPECT_FALSE (interceptsChildren);
}

} // namespace
} // namespace qrwui
