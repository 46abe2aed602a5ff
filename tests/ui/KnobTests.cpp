/*
 * Drives a knob with made-up mouse events and parameter changes, and checks what reaches the
 * parameter, the host and the screen. The fixture ties one knob to a test processor; changes from
 * outside arrive only when followParameter is called, so tests that start from a given value use
 * setAndFollow. The sweep tests find the pointer's angle by searching the rendered picture for its
 * colour, and the layout tests resize the same knob to check how its height is divided.
 */
#include "TestProcessor.h"
#include "UiTestSupport.h"
#include "ui/Knob.h"
#include "ui/Look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

namespace qrwui
{
namespace
{

/** A knob on the test processor's "level" parameter (-48 ... 0 dB, default -18), drawn
    through the kit's look-and-feel with a pure green pointer. */
struct KnobTest : public testing::Test
{
    KnobTest()
    {
        knob.setLookAndFeel (&look);
        knob.setSize (112, 176);
    }

    ~KnobTest() override { knob.setLookAndFeel (nullptr); }

    /** Sets the parameter as the host does, and lets the knob look, as the editor's tick does. */
    void setAndFollow (float plainValue)
    {
        processor.set ("level", plainValue);
        // Setting the parameter alone leaves the slider at its old value, so a mouse event sent
        // after it would start from the wrong place.
        knob.followParameter();
    }

    // A colour found nowhere else in the drawn knob, as renderedPointerDegrees takes every pixel
    // close to it for a part of the pointer.
    static constexpr juce::uint32 pointerColour = 0xff00ff00;

    // Declared before the knob, which is built on this processor's parameter tree and must be
    // destroyed before it.
    test::TestProcessor processor;
    Look look;
    Knob knob { processor.apvts, "level", "Make-up", juce::Colour (pointerColour) };
};

TEST_F (KnobTest, CaptionIsUpperCaseWhileTheAccessibleTitleKeepsItsCase)
{
    EXPECT_EQ (knob.label.getText(), "MAKE-UP");
    EXPECT_EQ (knob.slider.getTitle(), "Make-up");
}

TEST_F (KnobTest, DoubleClickReturnsToTheDefault)
{
    setAndFollow (-40.0f);
    // Proves that the slider has left the default, so that the double click is what brings it
    // back.
    ASSERT_EQ (knob.slider.getValue(), -40.0);

    // The position is relative to the slider, which is 112 px wide, so x = 56 is its middle. The
    // last argument makes this the second click.
    knob.slider.mouseDoubleClick (test::mouseEventAt (knob.slider, { 56.0f, 70.0f }, {}, 2));

    EXPECT_FLOAT_EQ (processor.get ("level"), -18.0f);
}

TEST_F (KnobTest, AltClickReturnsToTheDefault)
{
    setAndFollow (-2.0f);
    const auto altClick = juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::leftButtonModifier);

    knob.slider.mouseDown (test::mouseEventAt (knob.slider, { 56.0f, 70.0f }, altClick));
    knob.slider.mouseUp (test::mouseEventAt (knob.slider, { 56.0f, 70.0f }, altClick));

    EXPECT_FLOAT_EQ (processor.get ("level"), -18.0f);
}

TEST_F (KnobTest, WheelStopsAtBothEndsInsteadOfWrapping)
{
    const juce::MouseWheelDetails up { 0.0f, 0.5f, false, false, false };
    const juce::MouseWheelDetails down { 0.0f, -0.5f, false, false, false };
    const auto at = [&] { return test::mouseEventAt (knob.slider, { 56.0f, 70.0f }, {}); };

    // Each check starts exactly at an end and turns the wheel further outwards. A rotary control
    // that wrapped would jump towards the opposite end, for example from 0 to near -48.
    setAndFollow (0.0f);
    knob.slider.mouseWheelMove (at(), up);
    EXPECT_EQ (processor.get ("level"), 0.0f);

    setAndFollow (-48.0f);
    knob.slider.mouseWheelMove (at(), down);
    EXPECT_EQ (processor.get ("level"), -48.0f);
}

TEST_F (KnobTest, FollowsItsParameterWhenItLooksAndNeverByAMessage)
{
    EXPECT_FALSE (knob.followParameter()); // the constructor has looked

    // The change comes from a second thread, as a host's may. Joining it at once ensures that the
    // value is written before the checks below.
    std::thread host ([this] { processor.set ("level", -40.0f); });
    host.join();

    test::dispatchPendingMessages();
    // Even with the message queue emptied the slider still shows the default; only the call below
    // moves it. That call returns true when it has picked up a change, and false when nothing is
    // new.
    EXPECT_EQ (knob.slider.getValue(), -18.0);

    EXPECT_TRUE (knob.followParameter());
    EXPECT_EQ (knob.slider.getValue(), -40.0);
    EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), "-40.0 dB");
    EXPECT_FALSE (knob.followParameter());
}

TEST_F (KnobTest, ADragIsOneGestureWhoseValuesTheHostHearsOnceEach)
{
    test::HostLog host;
    processor.addListener (&host);

    const juce::Point<float> centre { 56.0f, 70.0f };
    knob.slider.mouseDown (test::mouseEventAt (knob.slider, centre));

    for (auto dy : { 10.0f, 20.0f, 30.0f })
        knob.slider.mouseDrag (test::mouseEventAt (knob.slider, centre.translated (0.0f, -dy)));

    knob.slider.mouseUp (test::mouseEventAt (knob.slider, centre.translated (0.0f, -30.0f)));
    // The log is a local object and must be removed before it goes out of scope. Doing so here
    // also limits it to the drag's own events.
    processor.removeListener (&host);

    // Stops the test on a short log, as front and back may not be called on an empty list.
    ASSERT_GE (host.events.size(), 3u);
    EXPECT_EQ (host.events.front(), "begin");
    EXPECT_EQ (host.events.back(), "end");
    // Three drag steps must give three changes: a repeated notification would raise the count and
    // a swallowed step would lower it.
    EXPECT_EQ (std::count (host.events.begin(), host.events.end(), "change"), 3);
    EXPECT_GT (processor.get ("level"), -18.0f);

    // The knob's next look finds the value it wrote, and writes nothing back.
    const auto written = processor.get ("level");
    knob.followParameter();
    EXPECT_EQ (processor.get ("level"), written);
    EXPECT_EQ (knob.slider.getValue(), (double) written);
}

struct SweepCase { float proportion, degrees; };

std::ostream& operator<< (std::ostream& os, const SweepCase& c) { return os << "at_" << c.proportion; }

class KnobSweep : public KnobTest, public testing::WithParamInterface<SweepCase> {};

/** The pointer's direction, in degrees clockwise from twelve o'clock, found from the pixels of
    the pointer colour around the centre of the knob's rotary area. */
float renderedPointerDegrees (Knob& knob, juce::uint32 pointerColour)
{
    const auto image = test::snapshot (knob);
    // The look gives the rotary area relative to the slider, while the picture shows the whole
    // knob, so the slider's position is added.
    const auto rotary = knob.slider.getLookAndFeel().getSliderLayout (knob.slider).sliderBounds
                            .toFloat() + knob.slider.getPosition().toFloat();
    const auto centre = rotary.getCentre();

    juce::Point<float> sum;
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (test::closeTo (image.getPixelAt (x, y), juce::Colour (pointerColour), 2))
            {
                // The half pixel moves from the pixel's corner to its middle, which avoids a
                // slight bias up and to the left.
                sum += juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - centre;
                ++count;
            }

    // Not-a-number lies within no tolerance, so a knob without a visible pointer fails the
    // comparison.
    if (count == 0)
        return std::nanf ("");

    // Swapped arguments and a negated y measure clockwise from the top. A sum of (-5, 5), down and
    // to the left, gives -135 degrees.
    return juce::radiansToDegrees (std::atan2 (sum.x, -sum.y));
}

TEST_P (KnobSweep, PointerTurnsThroughTwoHundredAndSeventyDegrees)
{
    const auto& c = GetParam();
    // A proportion of 0.25 means -36 dB, and -135 + 0.25 * 270 gives the expected -67.5 degrees.
    setAndFollow (-48.0f + 48.0f * c.proportion);

    EXPECT_NEAR (renderedPointerDegrees (knob, pointerColour), c.degrees, 3.0f);
}

INSTANTIATE_TEST_SUITE_P (Positions, KnobSweep, testing::Values (
    SweepCase { 0.0f, -135.0f },   // half past seven
    SweepCase { 0.25f, -67.5f },
    SweepCase { 0.5f, 0.0f },      // twelve o'clock
    SweepCase { 1.0f, 135.0f }));  // half past four

// The caption gets the smaller of 16 px and the knob's height. At 17 px one pixel is left for the
// slider, and at 16 px or less it has no height.
struct HeightCase { int height, captionHeight, sliderHeight; };

std::ostream& operator<< (std::ostream& os, const HeightCase& c) { return os << "height_" << c.height; }

class KnobLayout : public KnobTest, public testing::WithParamInterface<HeightCase> {};

TEST_P (KnobLayout, CaptionTakesUpToSixteenPixelsOnTopAndTheSliderTheRest)
{
    const auto& c = GetParam();
    knob.setSize (80, c.height);

    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 80, c.captionHeight));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, c.captionHeight, 80, c.sliderHeight));
}

INSTANTIATE_TEST_SUITE_P (Heights, KnobLayout, testing::Values (
    HeightCase { 10, 10, 0 },
    HeightCase { 16, 16, 0 },
    HeightCase { 17, 16, 1 },
    HeightCase { 136, 16, 120 }));

} // namespace
} // namespace qrwui
