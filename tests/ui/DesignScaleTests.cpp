/*
 * Checks how sizes given in design units land on whole pixels when a window is scaled, and how the
 * corner grip resizes a window. The scale is set on one component and found by its descendants, so
 * the widget tests put a widget into a small scaled window and compare its layout, press zones or
 * pixels with worked numbers. The grip tests need no scale: they send made-up mouse events to the
 * grip, or look at the pixels it draws.
 */
#include "TestProcessor.h"
#include "UiTestSupport.h"
#include "ui/CornerGrip.h"
#include "ui/DesignScale.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/Palette.h"
#include "ui/PresetDisplay.h"
#include "ui/Switch.h"

#include <gtest/gtest.h>

namespace qrwui
{
namespace
{

TEST (DesignScale, IsTheNearestOneSetOnTheComponentOrAnAncestor)
{
    juce::Component outer, middle, inner;
    outer.addChildComponent (middle);
    middle.addChildComponent (inner);

    EXPECT_EQ (getDesignScale (inner), 1.0f) << "none set";

    setDesignScale (outer, 1.5f);
    EXPECT_EQ (getDesignScale (inner), 1.5f);
    EXPECT_EQ (getDesignScale (middle), 1.5f);

    // The nearer scale wins outright and is not multiplied with the outer one: inner gets 0.75,
    // not 1.125.
    setDesignScale (middle, 0.75f);
    EXPECT_EQ (getDesignScale (inner), 0.75f);
    EXPECT_EQ (getDesignScale (outer), 1.5f);

    // A scale is looked up through the parents, not kept by the child, so without a parent inner
    // falls back to 1.0.
    middle.removeChildComponent (&inner);
    EXPECT_EQ (getDesignScale (inner), 1.0f) << "taken out of the scaled window";
}

struct RectCase
{
    float scale;
    juce::Rectangle<int> design, pixels;

    // GoogleTest prints the parameter of a case through this operator.
    friend std::ostream& operator<< (std::ostream& os, const RectCase& c) { return os << c.scale << "_" << c.design.toString(); }
};

class ScaledDesignRect : public testing::TestWithParam<RectCase> {};

// The size follows from the rounded edges and is not scaled by itself. At 0.75 a width of 26 would
// give 19.5 and round to 20, but the edges 212 and 231 leave 19.
TEST_P (ScaledDesignRect, RoundsTheEdges)
{
    EXPECT_EQ (scaleDesignRect (GetParam().design, GetParam().scale), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P (Rects, ScaledDesignRect, testing::Values (
    RectCase { 1.0f, { 38, 94, 236, 170 }, { 38, 94, 236, 170 } },
    RectCase { 1.5f, { 38, 94, 236, 170 }, { 57, 141, 354, 255 } },
    RectCase { 2.0f, { 282, 94, 26, 170 }, { 564, 188, 52, 340 } },
    // At 75 % the edges 211.5, 231 and 235.5 round to 212, 231 and 236 (halves to even): the
    // bars keep their width and the gap between them follows the rounding.
    RectCase { 0.75f, { 282, 94, 26, 170 }, { 212, 70, 19, 128 } },
    RectCase { 0.75f, { 314, 94, 26, 170 }, { 236, 70, 19, 128 } }));

// Neighbours share an edge, so both must round it to the same pixel. At 1.5 the first piece runs
// from 13 to 50 and ends at pixel 75; rounding its x of 19.5 to 20 and its width of 55.5 to 56
// separately would end it at 76, one pixel into the next piece.
TEST (DesignScale, RectanglesThatTouchInTheDesignStillTouch)
{
    for (auto scale : { 0.75f, 0.8f, 1.1f, 1.37f, 1.5f, 2.0f })
    {
        juce::Rectangle<int> row (13, 7, 600, 40);
        juce::Rectangle<int> previous;

        // Sixteen pieces of 37 use up 592 of the 600 units, and removeFromLeft cuts the last one
        // down to the remaining 8.
        while (row.getWidth() > 0)
        {
            const auto pixels = scaleDesignRect (row.removeFromLeft (37), scale);

            // Empty only before the first piece, which has no left neighbour to touch.
            if (! previous.isEmpty())
            {
                EXPECT_EQ (pixels.getX(), previous.getRight()) << scale;
            }

            previous = pixels;
        }
    }
}

//==============================================================================
/** A window at a design scale holding one widget, drawn through the kit's look. */
struct ScaledWindow : public juce::Component
{
    // Takes over the widget, which must come from new because the destructor deletes it. The scale
    // and the parent are set before the bounds, so that the layout they trigger already finds the
    // scale.
    ScaledWindow (juce::Component& widget, float scale, juce::Rectangle<int> designBounds)
    {
        setLookAndFeel (&look);
        setDesignScale (*this, scale);
        addAndMakeVisible (widget);
        widget.setBounds (scaleDesignRect (designBounds, scale));
        setSize (widget.getRight(), widget.getBottom());
    }

    ~ScaledWindow() override
    {
        // The look is a member and is destroyed after this body, so the window lets go of it and
        // the children are deleted while it still exists.
        setLookAndFeel (nullptr);
        deleteAllChildren();
    }

    Look look;
};

TEST (DesignScale, KnobLaysOutItsDesignAtTheScale)
{
    // Declared before the window so that it outlives the knob built on its parameters, which the
    // window deletes.
    test::TestProcessor processor;
    auto* knob = new Knob (processor.apvts, "level", "Threshold", Palette::pointer);
    ScaledWindow window (*knob, 2.0f, { 0, 0, 112, 176 });

    // The design is 112 by 176 units: a caption 16 high and the slider in the 160 below it, each
    // doubled here.
    EXPECT_EQ (knob->label.getBounds(), juce::Rectangle<int> (0, 0, 224, 32));
    EXPECT_EQ (knob->slider.getBounds(), juce::Rectangle<int> (0, 32, 224, 320));
    EXPECT_EQ (knob->slider.getTextBoxWidth(), 180);
    EXPECT_EQ (knob->slider.getTextBoxHeight(), 36);
    EXPECT_EQ (window.look.getLabelFont (knob->label).getHeight(), 21.0f) << "the 10.5 caption, doubled";

    // A new scale lays the knob out again even where its own bounds stay the same.
    setDesignScale (window, 1.0f);
    // The width stays at 224 because the bounds are pixels and were not set again; only the
    // caption height and the text box return to their design sizes.
    EXPECT_EQ (knob->label.getBounds(), juce::Rectangle<int> (0, 0, 224, 16));
    EXPECT_EQ (knob->slider.getTextBoxWidth(), 90);
}

TEST (DesignScale, SwitchLaysOutItsDesignAtTheScale)
{
    test::TestProcessor processor;
    auto* selector = new Switch (processor.apvts, "colour", { "CLEAN", "WARM", "TAPE" }, "Colour");
    // 100 by 46 units become 200 by 92 px. The last button then spans 136 to 194 across and ends
    // at 88, 4 px above the lower edge.
    ScaledWindow window (*selector, 2.0f, { 0, 0, 100, 46 });

    EXPECT_EQ (selector->label.getBounds(), juce::Rectangle<int> (0, 0, 200, 32));

    // Slots of 66 px, 4 px in from either side, 52 px high, 4 px under the caption.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (selector->buttons[i]->getBounds(), juce::Rectangle<int> (4 + 66 * i, 36, 58, 52)) << i;
}

struct PressCase
{
    float scale;
    int x;
    int expectedStep; // 0: the menu

    friend std::ostream& operator<< (std::ostream& os, const PressCase& c) { return os << c.scale << "_x" << c.x; }
};

class ScaledPresetDisplay : public testing::TestWithParam<PressCase> {};

// Presses at one x and sees which callback answers. The pixel on the boundary belongs to the menu
// on both sides: at 200 % the plate is 600 px wide, so the left arrow takes x below 56 and the
// right one x above 544.
TEST_P (ScaledPresetDisplay, ArrowZonesGrowWithThePlate)
{
    auto* display = new PresetDisplay();
    ScaledWindow window (*display, GetParam().scale, { 0, 0, 300, 30 });

    // Stays 0 unless onStep is called, so a menu press must leave it alone and an arrow press must
    // leave menu false.
    int step = 0;
    bool menu = false;
    display->onStep = [&] (int direction) { step = direction; };
    display->onClick = [&] { menu = true; };

    display->mouseDown (test::mouseEventAt (*display, { (float) GetParam().x, 10.0f }));

    EXPECT_EQ (step, GetParam().expectedStep);
    EXPECT_EQ (menu, GetParam().expectedStep == 0);
}

// The zones are the outer 28 design units: 56 px at 200 %, 21 px at 75 %.
INSTANTIATE_TEST_SUITE_P (Presses, ScaledPresetDisplay, testing::Values (
    PressCase { 2.0f, 55, -1 },
    PressCase { 2.0f, 56, 0 },
    PressCase { 2.0f, 544, 0 },
    PressCase { 2.0f, 545, 1 },
    PressCase { 0.75f, 20, -1 },
    PressCase { 0.75f, 21, 0 },
    PressCase { 0.75f, 204, 0 },
    PressCase { 0.75f, 205, 1 }));

TEST (DesignScale, ScaledWidgetsAreTheirDesignDrawnLarger)
{
    // The plate drawn at 200 % against the same plate drawn at 100 % into a context scaled by 2:
    // the same vector drawing, so the same pixels.
    auto* large = new PresetDisplay();
    ScaledWindow window (*large, 2.0f, { 0, 0, 300, 30 });

    // Has no parent and no scale of its own, so it draws at 1.0 and the enlargement comes from the
    // transform alone.
    PresetDisplay small;
    small.setSize (300, 30);

    const auto atScale = test::snapshot (*large);
    const auto scaledUp = test::paintImage (600, 60, [&] (juce::Graphics& g)
    {
        g.addTransform (juce::AffineTransform::scale (2.0f));
        small.paint (g);
    });

    EXPECT_TRUE (test::samePixels (atScale, scaledUp));
}

//==============================================================================
TEST (CornerGrip, DraggingResizesThroughTheWindowsConstrainer)
{
    juce::Component window;
    window.setSize (900, 470);
    juce::ComponentBoundsConstrainer constrainer;
    // The limits keep to the ratio as well: 1800 wide goes with 940 high, and 675 wide with 352.5.
    constrainer.setSizeLimits (675, 352, 1800, 940);
    constrainer.setFixedAspectRatio (900.0 / 470.0);

    CornerGrip grip (window, &constrainer);
    window.addAndMakeVisible (grip);
    grip.setBounds (882, 452, 18, 18);

    // Plays one whole drag, from press to release. The window keeps its new size, so each drag
    // starts from where the last one ended.
    const auto drag = [&] (juce::Point<float> by)
    {
        const juce::Point<float> start (9.0f, 9.0f);
        const auto now = juce::Time::getCurrentTime();
        const auto& source = juce::Desktop::getInstance().getMainMouseSource();
        const auto event = [&] (juce::Point<float> position)
        {
            // Carries the press position along with the current one, so the distance dragged comes
            // out as exactly the offset passed in.
            return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &grip, &grip, now, start, now, 1, false);
        };

        // Component declares the mouse handlers public, so calls through it compile whatever
        // access the grip gives its overrides.
        juce::Component& handle = grip;
        handle.mouseDown (event (start));
        handle.mouseDrag (event (start + by));
        handle.mouseUp (event (start + by));
    };

    // Half as much again both ways, 900 + 450 by 470 + 235, which already fits the ratio.
    drag ({ 450.0f, 235.0f });
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (0, 0, 1350, 705));

    // Asks for 2250 by 725. The width stops at 1800, and the ratio then raises the height to 940
    // although the mouse moved down by only 20.
    drag ({ 900.0f, 20.0f });
    EXPECT_EQ (window.getWidth(), 1800) << "no larger than the limit";
    EXPECT_EQ (window.getHeight(), 940) << "the aspect ratio holds";

    drag ({ -2000.0f, -2000.0f });
    EXPECT_EQ (window.getWidth(), 675) << "no smaller than the limit";
}

// Of the 324 pixels, the 171 with x + y below 18 must stay fully transparent. More than 30 of the
// other 153 must be marked, so a grip that draws nothing fails too.
TEST (CornerGrip, EngravesRidgesIntoTheCornerOnly)
{
    juce::Component window;
    window.setSize (100, 100);
    CornerGrip grip (window, nullptr);
    grip.setSize (18, 18);

    const auto image = test::snapshot (grip);
    int marked = 0;

    for (int y = 0; y < 18; ++y)
    {
        for (int x = 0; x < 18; ++x)
        {
            const auto alpha = image.getPixelAt (x, y).getAlpha();
            marked += alpha > 0 ? 1 : 0;

            // Clear of the screw in the window's corner: nothing above the diagonal's lower part.
            if (x + y < 18)
            {
                EXPECT_EQ (alpha, 0) << x << "," << y;
            }
        }
    }

    EXPECT_GT (marked, 30);
}

} // namespace
} // namespace qrwui
