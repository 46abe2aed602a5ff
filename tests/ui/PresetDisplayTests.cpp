/*
 * Sends presses to a preset display and checks which handler each one reaches, then checks that a
 * long name leaves the arrows untouched. The fixture's handlers append a word to one string, so a
 * test sees which actions ran, how often and in what order.
 */
#include "UiTestSupport.h"
#include "ui/PresetDisplay.h"

#include <gtest/gtest.h>

#include <string>

namespace qrwui
{
namespace
{

/** A display that records what each press asked for. */
struct PresetDisplayFixture
{
    // The handlers keep the fixture's address, so it must stay where it was built and not be
    // copied or moved.
    explicit PresetDisplayFixture (int width)
    {
        display.setSize (width, 30);
        display.onStep = [this] (int direction) { heard += direction < 0 ? "back " : "forward "; };
        display.onClick = [this] { heard += "menu "; };
    }

    // Sends only the press, without a release, so the display has to act on mouse down.
    void pressAt (int x) { display.mouseDown (test::mouseEventAt (display, { (float) x, 15.0f })); }

    PresetDisplay display;
    std::string heard;
};

struct DisplayPress { int width, x; const char* heard; };

std::ostream& operator<< (std::ostream& os, const DisplayPress& c) { return os << "x" << c.x << "_of_" << c.width; }

class PresetDisplayPress : public testing::TestWithParam<DisplayPress> {};

TEST_P (PresetDisplayPress, ArrowZonesStepAndTheMiddleOpensTheMenu)
{
    const auto& c = GetParam();
    PresetDisplayFixture f (c.width);
    f.pressAt (c.x);
    EXPECT_EQ (f.heard, c.heard);
}

// At a width of 300 the left zone covers x = 0 to 27 and the right one starts at 273, since 272
// still opens the menu. At a width of 40 the point 27 would fit both zones and steps back.
INSTANTIATE_TEST_SUITE_P (Zones, PresetDisplayPress, testing::Values (
    DisplayPress { 300, 0, "back " },
    DisplayPress { 300, 27, "back " },
    DisplayPress { 300, 28, "menu " },
    DisplayPress { 300, 272, "menu " },
    DisplayPress { 300, 273, "forward " },
    DisplayPress { 300, 299, "forward " },
    DisplayPress { 40, 27, "back " },      // narrower than both zones: the left one wins
    DisplayPress { 40, 28, "forward " }));

TEST (PresetDisplay, ArrowPressWithoutStepHandlerDoesNotOpenTheMenu)
{
    PresetDisplayFixture f (300);
    // With no handler set, a press on an arrow must do nothing at all. The later press at 150
    // shows that the middle still works.
    f.display.onStep = nullptr;

    f.pressAt (5);
    f.pressAt (295);
    EXPECT_EQ (f.heard, "");

    f.pressAt (150);
    EXPECT_EQ (f.heard, "menu ");
}

TEST (PresetDisplay, NameStaysBetweenTheArrowsHoweverLong)
{
    PresetDisplay display;
    display.setSize (300, 30);

    display.presetName = {};
    const auto withoutName = test::snapshot (display);
    display.presetName = "An extraordinarily long preset name that cannot possibly fit";
    const auto withLongName = test::snapshot (display);

    // The arrow zones look exactly as they do with no name; the middle does show text.
    const juce::Rectangle<int> zones[] { { 0, 0, 28, 30 }, { 272, 0, 28, 30 } };

    for (auto zone : zones)
        EXPECT_TRUE (test::samePixels (withoutName.getClippedImage (zone), withLongName.getClippedImage (zone))) << zone.toString();

    // Without this check a display that never painted its name would pass the zone comparison.
    EXPECT_FALSE (test::samePixels (withoutName, withLongName));
}

} // namespace
} // namespace qrwui
