/*
 * Paints the panel background and single parts of the look-and-feel into off-screen images and
 * checks chosen pixels. The drawing methods are called directly with the state to show, so no
 * window or mouse is needed. Where antialiasing or rounding can shift a colour, pixels are
 * compared within a tolerance; where two drawings must match completely, whole images are
 * compared.
 */
#include "UiTestSupport.h"
#include "ui/Fonts.h"
#include "ui/Look.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

#include <gtest/gtest.h>

namespace qrwui
{
namespace
{

using test::closeTo;
using test::paintImage;
using test::samePixels;

// The sum of the three channels, from 0 to 765, with alpha left out. It serves to tell lighter
// from darker, not to measure perceived brightness.
int brightness (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); }

juce::Image background (int width, int height)
{
    return paintImage (width, height, [&] (juce::Graphics& g) { drawBackground (g, { 0.0f, 0.0f, (float) width, (float) height }); });
}

// Draws twice from scratch, so brushing that took new random values on each repaint would fail.
TEST (Background, BrushingIsIdenticalOnEveryRepaint)
{
    EXPECT_TRUE (samePixels (background (160, 90), background (160, 90)));
}

// Rows are compared in column 80, the middle of the 160 px width and 66 px from the nearest screw
// centres, so the screws do not disturb them.
TEST (Background, BrushesEveryOtherRowAndScrewsEachCorner)
{
    const auto image = background (160, 90);

    // Away from the screws, each brushed (even) row is lighter than the plain row under it,
    // although the gradient darkens downwards.
    for (int y = 0; y + 1 < 90; y += 2)
        EXPECT_GT (brightness (image.getPixelAt (80, y)), brightness (image.getPixelAt (80, y + 1))) << "row " << y;

    // Each screw is centred 14 px in from its corner: its dark slot crosses the centre, its
    // light head lies 4 px above it.
    for (auto [sx, sy] : { std::pair { 14, 14 }, { 146, 14 }, { 14, 76 }, { 146, 76 } })
    {
        EXPECT_TRUE (closeTo (image.getPixelAt (sx, sy), juce::Colour (0xff2a2a28), 12)) << sx << "," << sy;
        // Asks for more than 288 in total, an average of 96 per channel, while the slot's colour
        // adds up to only 124. A missing head or a slot that is too wide would fail.
        EXPECT_GT (brightness (image.getPixelAt (sx, sy - 4)), 3 * 0x60) << sx << "," << sy;
    }
}

struct ButtonCase
{
    // Highlighted and down are passed to the look as they stand; the button itself is never
    // hovered or pressed.
    bool on, highlighted, down;
    juce::uint32 top, bottom; // gradient ends
    float overlay;            // white overlay alpha
};

std::ostream& operator<< (std::ostream& os, const ButtonCase& c)
{
    // Pressed takes precedence in the name, so the case that is both highlighted and down is
    // called on_pressed.
    return os << (c.on ? "on" : "off") << (c.down ? "_pressed" : c.highlighted ? "_hovered" : "_idle");
}

class ButtonBackground : public testing::TestWithParam<ButtonCase> {};

TEST_P (ButtonBackground, PaintsGradientOutlineAndOverlayIgnoringTheGivenColour)
{
    const auto& c = GetParam();
    Look look;
    juce::TextButton button;
    button.setSize (60, 40);
    button.setToggleState (c.on, juce::dontSendNotification);

    const auto image = paintImage (60, 40, [&] (juce::Graphics& g)
    {
        // Red stands for a colour that a caller might supply. The last check of this test looks
        // for any trace of it.
        look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
    });

    // Works out the expected colour by laying white over the gradient. An alpha of 0 leaves the
    // gradient colour as it is.
    const auto overlaid = [&] (juce::Colour colour) { return colour.overlaidWith (juce::Colours::white.withAlpha (c.overlay)); };
    const auto top = juce::Colour (c.top);
    const auto bottom = juce::Colour (c.bottom);

    // Inside: the vertical gradient (half-way in the middle row), plus the overlay.
    EXPECT_TRUE (closeTo (image.getPixelAt (30, 20), overlaid (top.interpolatedWith (bottom, 0.5f)), 3));
    // The 40 rows run from 0 to 39, so row 2 lies 2/39 of the way down. Together with the middle
    // row this shows that the colour changes from top to bottom in the right direction.
    EXPECT_TRUE (closeTo (image.getPixelAt (30, 2), overlaid (top.interpolatedWith (bottom, 2.0f / 39.0f)), 3));

    // The outline along the edge: amber when on, darker than the inside when off.
    const auto edge = image.getPixelAt (0, 20);

    // The outline is judged by its relation to other values, not by an exact colour: amber has far
    // more red than blue, and the outline of a button that is off must be clearly darker than its
    // middle.
    if (c.on)
        EXPECT_GT (edge.getRed() - edge.getBlue(), 100) << edge.toDisplayString (true);
    else
        EXPECT_LT (brightness (edge), brightness (image.getPixelAt (30, 20)) - 30) << edge.toDisplayString (true);

    EXPECT_FALSE (test::anyPixelNear (image, image.getBounds(), juce::Colours::red, 40));
}

INSTANTIATE_TEST_SUITE_P (States, ButtonBackground, testing::Values (
    ButtonCase { false, false, false, 0xff3a3e41, 0xff222527, 0.0f },
    ButtonCase { false, true, false, 0xff3a3e41, 0xff222527, 0.04f },
    ButtonCase { true, false, false, 0xff4a4030, 0xff2a241a, 0.0f },
    ButtonCase { true, true, true, 0xff4a4030, 0xff2a241a, 0.08f }));

TEST (ButtonText, IsAmberWhenOnAndCreamWhenOffWhateverTheMouse)
{
    Look look;
    juce::TextButton button ("WARM");
    button.setSize (80, 26);

    for (auto on : { false, true })
    {
        button.setToggleState (on, juce::dontSendNotification);

        for (auto down : { false, true })
        {
            // The same flag serves for highlighted and down, so each toggle state is drawn once
            // without the mouse and once hovered and pressed.
            const auto image = paintImage (80, 26, [&] (juce::Graphics& g) { look.drawButtonText (g, button, down, down); });
            const auto expected = on ? Palette::accent : Palette::text;
            const auto other = on ? Palette::text : Palette::accent;
            EXPECT_TRUE (test::anyPixelNear (image, image.getBounds(), expected, 2)) << "on " << on << " down " << down;
            // Finding the expected colour is not enough, since text drawn in both colours would
            // pass that check too.
            EXPECT_FALSE (test::anyPixelNear (image, image.getBounds(), other, 2)) << "on " << on << " down " << down;
        }
    }
}

TEST (LabelDrawing, SliderValueBoxIsDrawnAtTwelveAndAHalfWhateverItsOwnFont)
{
    Look look;
    // Gives each label the same text, colour, alignment and size, so that only its font and its
    // parent can make the pictures differ.
    const auto draw = [&] (juce::Label& label)
    {
        label.setText ("-18.0 dB", juce::dontSendNotification);
        label.setColour (juce::Label::textColourId, Palette::text);
        label.setJustificationType (juce::Justification::centred);
        label.setSize (90, 18);
        return paintImage (90, 18, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
    };

    juce::Slider slider;
    juce::Label valueBox;
    valueBox.setFont (monospacedFont (11.5f, juce::Font::plain));
    // Being a slider's child is what makes this label a value box. It need not be visible, because
    // the look is asked to draw it directly.
    slider.addChildComponent (valueBox);
    const auto insideSlider = draw (valueBox);
    slider.removeChildComponent (&valueBox);

    juce::Label large, small;
    large.setFont (monospacedFont (12.5f, juce::Font::plain));
    small.setFont (monospacedFont (11.5f, juce::Font::plain));

    EXPECT_TRUE (samePixels (insideSlider, draw (large)));
    // Shows that a difference of one point is visible in these pictures; otherwise the comparison
    // above would prove nothing.
    EXPECT_FALSE (samePixels (insideSlider, draw (small)));
}

struct MenuItemCase { bool highlighted; juce::uint32 background, text; };

std::ostream& operator<< (std::ostream& os, const MenuItemCase& c) { return os << (c.highlighted ? "highlighted" : "plain"); }

class PopupMenuItem : public testing::TestWithParam<MenuItemCase> {};

TEST_P (PopupMenuItem, UsesTheKitColoursAndTheDefaultTypefaceAtFourteen)
{
    const auto& c = GetParam();
    Look look;
    const auto image = paintImage (160, 24, [&] (juce::Graphics& g)
    {
        look.drawPopupMenuBackground (g, 160, 24);
        // The flags say in turn: no separator, active, highlighted as the case asks, not ticked,
        // no submenu. The final null means that no text colour is given, so the look has to choose
        // its own.
        look.drawPopupMenuItem (g, { 0, 0, 160, 24 }, false, true, c.highlighted, false, false, "Vocal Smooth", {}, nullptr, nullptr);
    });

    // A point near the corner lies clear of the text and shows the item's background alone.
    EXPECT_TRUE (closeTo (image.getPixelAt (2, 2), juce::Colour (c.background), 2));
    EXPECT_TRUE (test::anyPixelNear (image, image.getBounds(), juce::Colour (c.text), 8));

    const auto font = look.getPopupMenuFont();
    EXPECT_EQ (font.getHeight(), 14.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    EXPECT_FALSE (font.isBold());
}

// The highlighted item uses the plain item's background colour for its text, so the item stays
// readable on amber.
INSTANTIATE_TEST_SUITE_P (Items, PopupMenuItem, testing::Values (
    MenuItemCase { false, 0xff1e2225, 0xffd9cfb8 },
    MenuItemCase { true, 0xffffb547, 0xff1e2225 }));

} // namespace
} // namespace qrwui
