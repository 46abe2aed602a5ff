/*
 * Checks that a window drawn through its cached static layer looks exactly, pixel for pixel, like
 * the same window drawn directly. The panel renders itself either way: renderDirectly switches
 * caching off for one snapshot, and the tests compare the two at several scales, after values move
 * and after the artwork changes. The last tests cover what caching in an opaque window relies on:
 * when a widget can paint what lies behind it, and whether that matches what its ancestors paint.
 */
#include "tests/support/ImageDifference.h"
#include "TestProcessor.h"
#include "UiTestSupport.h"
#include "ui/LevelBar.h"
#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"
#include "ui/StaticLayer.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <functional>

namespace qrwui
{
namespace
{

/** Switches the static layers off for as long as it lives: everything is painted directly. */
struct DirectDrawing
{
    // The setting is shared by all static layers, not kept per panel. The destructor switches
    // caching on whatever the setting was before, so these objects must not be nested.
    DirectDrawing() { StaticLayer::setCachingEnabled (false); }
    ~DirectDrawing() { StaticLayer::setCachingEnabled (true); }
};

/** An opaque brushed window with a static layer, holding the widgets that have static artwork,
    at a design scale, drawn through the kit's look as in the editor. */
struct Panel : public juce::Component,
               public StaticLayer
{
    // The component base is listed first and therefore built first, so it exists when the static
    // layer receives a reference to it.
    explicit Panel (float scale) : StaticLayer (static_cast<juce::Component&> (*this))
    {
        // The widgets paint their own backdrop, and so count as opaque, only under an opaque
        // ancestor.
        setOpaque (true);
        setLookAndFeel (&look);

        bar.caption = "IN";
        addAndMakeVisible (meter);
        addAndMakeVisible (bar);
        addAndMakeVisible (knob);

        // The scale has to be set before the size, because setSize calls resized, which reads it
        // to place the widgets. A scale of 1.5 gives a window of 645 x 300.
        setDesignScale (*this, scale);
        setSize (scaleDesignRect ({ 0, 0, 430, 200 }, scale).getWidth(), scaleDesignRect ({ 0, 0, 430, 200 }, scale).getHeight());
        test::dispatchPendingMessages();
    }

    ~Panel() override { setLookAndFeel (nullptr); }

    void resized() override
    {
        const auto scale = getDesignScale (*this);
        meter.setBounds (scaleDesignRect ({ 13, 15, 236, 170 }, scale));
        bar.setBounds (scaleDesignRect ({ 257, 15, 26, 170 }, scale));
        knob.setBounds (scaleDesignRect ({ 301, 13, 112, 176 }, scale));
    }

    void paint (juce::Graphics& g) override { drawBehind (g, *this); }

    void paintWindowArtwork (juce::Graphics& g) override
    {
        const auto scale = getDesignScale (*this);
        // The background is drawn in design units and enlarged by the transform, so its screws and
        // brushing grow with the window. Dividing the bounds by the scale makes up for it: 645 /
        // 1.5 is 430 again.
        g.addTransform (juce::AffineTransform::scale (scale));
        drawBackground (g, getLocalBounds().toFloat() / scale);
    }

    juce::Image render() { return createComponentSnapshot (getLocalBounds(), true, 1.0f); }

    juce::Image renderDirectly()
    {
        // Must live until the snapshot is complete. The return value is made before this object is
        // destroyed and caching comes back.
        const DirectDrawing direct;
        return render();
    }

    Look look;
    test::TestProcessor processor;
    VuMeter meter { "GAIN REDUCTION", -20.0f, 0.0f, { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }, true };
    qrwui::LevelBar bar;
    Knob knob { processor.apvts, "level", "Threshold", Palette::pointer };
};

using qrw::test::firstDifference;

class StaticLayerPixels : public testing::TestWithParam<float> {};

TEST_P (StaticLayerPixels, AreExactlyWhatDrawingDirectlyShows)
{
    Panel panel (GetParam());
    panel.meter.needleDb = -7.3f;
    panel.bar.levelDb = -20.0f;
    panel.bar.peakDb = -6.0f;
    panel.processor.set ("level", -31.0f);

    // The slider is checked in place of the knob, as it is the part of the knob listed here as
    // painting its backdrop.
    for (auto* widget : std::initializer_list<juce::Component*> { &panel.meter, &panel.bar, &panel.knob.slider })
        EXPECT_TRUE (widget->isOpaque()) << "with an opaque parent the widget paints its backdrop";

    // Rendered before any cached picture, so that the next render is the one that has to fill the
    // layer.
    const auto direct = panel.renderDirectly();
    const auto firstCached = panel.render();  // paints the layer
    const auto secondCached = panel.render(); // blits it

    EXPECT_TRUE (test::samePixels (firstCached, direct)) << firstDifference (firstCached, direct);
    EXPECT_TRUE (test::samePixels (secondCached, direct)) << firstDifference (secondCached, direct);

    // The moving parts are drawn over the blitted layer.
    panel.meter.needleDb = -1.0f;
    panel.bar.levelDb = -3.0f;
    panel.processor.set ("level", -2.0f);
    // The cached picture comes first this time, so caching has not been switched off and on since
    // the layer was last used.
    const auto moved = panel.render();
    const auto movedDirect = panel.renderDirectly();
    EXPECT_TRUE (test::samePixels (moved, movedDirect)) << firstDifference (moved, movedDirect);
    // Makes sure that the new values are visible at all; two equal pictures of an unchanged panel
    // would pass the check above.
    EXPECT_FALSE (test::samePixels (moved, secondCached));
}

INSTANTIATE_TEST_SUITE_P (Scales, StaticLayerPixels, testing::Values (0.75f, 1.0f, 1.3f, 1.5f, 2.0f));

struct ArtworkChange
{
    // Printed in place of the function, so that a failure shows which change it belongs to.
    const char* name;
    std::function<void (Panel&)> apply;

    friend std::ostream& operator<< (std::ostream& os, const ArtworkChange& c) { return os << c.name; }
};

class StaticLayerAfter : public testing::TestWithParam<ArtworkChange> {};

TEST_P (StaticLayerAfter, FollowsWhatTheWidgetsShow)
{
    Panel panel (1.5f);
    // Fills the layer with the old artwork. Without this render there would be nothing out of date
    // for the change to reveal.
    const auto before = panel.render();

    // The test asks for no refresh of its own after the change, so the next render has to notice
    // that the layer no longer fits.
    GetParam().apply (panel);
    const auto after = panel.render();
    const auto direct = panel.renderDirectly();

    EXPECT_TRUE (test::samePixels (after, direct)) << firstDifference (after, direct);
    EXPECT_FALSE (test::samePixels (after, before)) << "the change shows";
}

INSTANTIATE_TEST_SUITE_P (Changes, StaticLayerAfter, testing::Values (
    ArtworkChange { "meter_caption", [] (Panel& p) { p.meter.caption = "LEVEL"; } },
    ArtworkChange { "meter_ticks", [] (Panel& p) { p.meter.ticks = { -20.0f, -10.0f, 0.0f }; } },
    ArtworkChange { "meter_mode", [] (Panel& p) { p.meter.gainReductionMode = false; } },
    ArtworkChange { "bar_caption", [] (Panel& p) { p.bar.caption = "OUT"; } },
    ArtworkChange { "knob_sweep", [] (Panel& p) { p.knob.slider.setRotaryParameters (0.5f, 5.5f, true); } },
    ArtworkChange { "moved_widgets", [] (Panel& p) {
        // The offsets are small enough to keep the widgets apart: at a scale of 1.5 the gap
        // between meter and bar is about 12 px, and the meter moves 3 px towards the bar.
        p.meter.setTopLeftPosition (p.meter.getPosition() + juce::Point<int> (3, 1));
        p.bar.setTopLeftPosition (p.bar.getPosition() + juce::Point<int> (0, 2));
        p.knob.setTopLeftPosition (p.knob.getPosition() + juce::Point<int> (1, 0)); } },
    ArtworkChange { "new_scale", [] (Panel& p) {
        // Scale before size, as in the constructor: the new size triggers resized, which then lays
        // the widgets out at the new scale.
        setDesignScale (p, 1.0f);
        p.setSize (430, 200); } }));

TEST (StaticArtwork, WithoutAnOpaqueParentWidgetsDrawDirectlyAndStayTransparent)
{
    VuMeter meter { "GAIN REDUCTION", -20.0f, 0.0f, { -20.0f, 0.0f }, true };
    meter.setSize (236, 170);

    // With no parent there is no backdrop to paint. Claiming to be opaque would leave the corners
    // outside the rounded well undefined.
    EXPECT_FALSE (meter.isOpaque());
    EXPECT_EQ (test::snapshot (meter).getPixelAt (0, 0).getAlpha(), 0) << "the well's rounded corner shows through";
}

//==============================================================================
struct BackdropCase
{
    const char* name;
    // The transform is put on the parent. It therefore lies between the widget and the
    // grandparent, but not between the widget and the parent itself, which is why a transformed
    // opaque parent still serves as a backdrop.
    bool parentOpaque, grandparentOpaque, transformed, expected;

    friend std::ostream& operator<< (std::ostream& os, const BackdropCase& c) { return os << c.name; }
};

class BackdropAvailability : public testing::TestWithParam<BackdropCase> {};

TEST_P (BackdropAvailability, NeedsAnOpaqueAncestorWithNothingTransformedBetween)
{
    const auto& c = GetParam();
    juce::Component grandparent, parent, widget;
    grandparent.setOpaque (c.grandparentOpaque);
    parent.setOpaque (c.parentOpaque);
    // The components are neither made visible nor given a size, so the answer depends on opacity
    // and transforms alone.
    grandparent.addChildComponent (parent);
    parent.addChildComponent (widget);

    if (c.transformed)
        parent.setTransform (juce::AffineTransform::scale (2.0f));

    EXPECT_EQ (Backdrop::isAvailable (widget), c.expected);
}

INSTANTIATE_TEST_SUITE_P (Ancestors, BackdropAvailability, testing::Values (
    BackdropCase { "opaque_parent", true, false, false, true },
    BackdropCase { "opaque_grandparent", false, true, false, true },
    BackdropCase { "nothing_opaque", false, false, false, false },
    BackdropCase { "transformed_parent_under_opaque_grandparent", false, true, true, false },
    BackdropCase { "transformed_opaque_parent", true, false, true, true }));

TEST (Backdrop, IsWhatTheAncestorsPaintBehindTheComponent)
{
    // A panel painting a horizontal gradient, a transparent frame in it, and a widget in the frame.
    struct Gradient : public juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // The colour changes with x, so a backdrop painted with the wrong horizontal offset
            // differs from the panel.
            g.setGradientFill (juce::ColourGradient (juce::Colours::red, 0.0f, 0.0f, juce::Colours::blue, 100.0f, 0.0f, false));
            g.fillAll();
        }
    } panel;

    juce::Component frame, widget;
    panel.setOpaque (true);
    panel.setSize (100, 60);
    // The frame stays transparent and paints nothing, so the backdrop has to come from the panel
    // two levels up, with both offsets added.
    frame.setBounds (20, 10, 70, 40);
    widget.setBounds (15, 5, 30, 20);
    panel.addAndMakeVisible (frame);
    frame.addAndMakeVisible (widget);

    const auto backdrop = test::paintImage (30, 20, [&] (juce::Graphics& g) { Backdrop::paint (g, widget); });
    const auto whole = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);

    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ (backdrop.getPixelAt (x, y), whole.getPixelAt (35 + x, 15 + y)) << x << "," << y;
}

} // namespace
} // namespace qrwui
