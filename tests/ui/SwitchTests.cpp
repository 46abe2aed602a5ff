/*
 * Checks how a Switch lays out its caption and buttons, lights the button that matches its
 * parameter, and writes that parameter when clicked. Each test creates the processor before the
 * switch, so the switch is destroyed first and never outlives the parameter tree it is bound to.
 * Setting or clicking changes the parameter but not the lights; those follow when
 * followParameter() is called, which the tests do by hand between two looks at the buttons. One
 * option makes an on/off toggle, while several make a selector with one button per option.
 */
#include "TestProcessor.h"
#include "UiTestSupport.h"
#include "ui/Switch.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace qrwui
{
namespace
{

/** Which buttons are lit, as a string of 0 and 1 in button order. */
std::string litButtons (const Switch& s)
{
    std::string lit;

    for (auto* button : s.buttons)
        lit += button->getToggleState() ? '1' : '0';

    return lit;
}

// Copies the first `count` names from the array's start, so `count` must stay within 0 to 4; a
// larger one would read past the end.
juce::StringArray optionsFor (int count)
{
    const juce::StringArray all { "CLEAN", "WARM", "TAPE", "FOURTH" };
    return juce::StringArray (all.begin(), count);
}

//==============================================================================
struct LayoutCase { int options, width, height; int x[3]; int buttonWidth, buttonY; };

// GoogleTest prints a failing case's parameter through this operator, which must stay in the
// struct's namespace to be found.
std::ostream& operator<< (std::ostream& os, const LayoutCase& c)
{
    return os << c.options << "_options_in_" << c.width << "x" << c.height;
}

class SwitchLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P (SwitchLayout, ButtonsShareTheWidthInEqualSlotsTwentySixHigh)
{
    const auto& c = GetParam();
    test::TestProcessor processor;
    Switch s (processor.apvts, "colour", optionsFor (c.options), "Colour");
    s.setSize (c.width, c.height);

    // The caption is at most 16 px high. At height 10 it is 10 px, and the buttons then start at y
    // = 10 and keep their 26 px, below the switch's own bounds.
    EXPECT_EQ (s.label.getBounds(), juce::Rectangle<int> (0, 0, c.width, std::min (16, c.height)));

    // Reads only the first `options` entries of `x`; the one-option case leaves the other two at
    // zero.
    for (int i = 0; i < c.options; ++i)
        EXPECT_EQ (s.buttons[i]->getBounds(), juce::Rectangle<int> (c.x[i], c.buttonY, c.buttonWidth, 26)) << "button " << i;
}

// A slot is the width divided by the options, rounded down, with 2 px free on each side of its
// button. For 3 options in 100 px the slot is 33, the button 33 - 4 = 29, and the left edges are
// 2, 2 + 33 = 35 and 2 + 66 = 68.
INSTANTIATE_TEST_SUITE_P (Sizes, SwitchLayout, testing::Values (
    LayoutCase { 3, 100, 46, { 2, 35, 68 }, 29, 18 },  // 1 px left over at the right
    LayoutCase { 1, 150, 46, { 2 }, 146, 18 },
    LayoutCase { 3, 302, 10, { 2, 102, 202 }, 96, 10 }, // too low: the caption takes it all
    LayoutCase { 3, 3, 46, { 2, 3, 4 }, 0, 18 }));     // too narrow: empty slots, no negative widths

//==============================================================================
struct LightCase { const char* parameter; int options; float value; const char* lit; };

std::ostream& operator<< (std::ostream& os, const LightCase& c)
{
    return os << c.parameter << "_" << c.options << "_options_at_" << c.value;
}

class SwitchLighting : public testing::TestWithParam<LightCase> {};

TEST_P (SwitchLighting, LightsTheButtonOfTheRoundedValueWhenItNextLooks)
{
    const auto& c = GetParam();
    test::TestProcessor processor;
    Switch s (processor.apvts, c.parameter, optionsFor (c.options), "Caption");

    // The value changes after construction, so the lights checked below must come from
    // followParameter() and not from the look the constructor takes.
    processor.set (c.parameter, c.value);
    s.followParameter();

    EXPECT_EQ (litButtons (s), c.lit);
}

// A position of 0.5 picks index 1 among three options but leaves a single toggle off, so the two
// kinds must not share one rounding rule.
INSTANTIATE_TEST_SUITE_P (Values, SwitchLighting, testing::Values (
    LightCase { "colour", 3, 0.0f, "100" },
    LightCase { "colour", 3, 2.0f, "001" },
    LightCase { "position", 3, 0.49f, "100" },
    LightCase { "position", 3, 0.5f, "010" },   // halves round away from zero
    LightCase { "position", 3, 1.5f, "001" },
    LightCase { "position", 3, 2.5f, "000" },   // rounds to an index with no button
    LightCase { "auto", 1, 0.0f, "0" },
    LightCase { "auto", 1, 1.0f, "1" },
    LightCase { "position", 1, 0.5f, "0" },     // a toggle is on only above one half
    LightCase { "position", 1, 0.51f, "1" }));

//==============================================================================
struct ClickCase { const char* parameter; int options; float before; int clicked; float after; const char* lit; };

std::ostream& operator<< (std::ostream& os, const ClickCase& c)
{
    return os << c.parameter << "_from_" << c.before << "_click_" << c.clicked;
}

class SwitchClick : public testing::TestWithParam<ClickCase> {};

TEST_P (SwitchClick, WritesTheParameterInOneGestureAndRelightsOnlyFromIt)
{
    const auto& c = GetParam();
    test::TestProcessor processor;
    // Set before the switch exists, so the constructor lights the starting button, and before the
    // log listens, so this change is not recorded.
    processor.set (c.parameter, c.before);
    Switch s (processor.apvts, c.parameter, optionsFor (c.options), "Caption");
    const auto litBefore = litButtons (s);

    test::HostLog host;
    processor.addListener (&host);
    // Runs the click callback directly, so its effects are complete on return without a pass
    // through the message queue.
    s.buttons[c.clicked]->onClick();
    processor.removeListener (&host);

    // Compares the whole sequence, so a second change or a missing gesture end fails. A click on
    // the lit button must also report its one change.
    EXPECT_EQ (host.events, (std::vector<std::string> { "begin", "change", "end" }));
    EXPECT_EQ (processor.get (c.parameter), c.after);
    EXPECT_EQ (litButtons (s), litBefore); // nothing lights before the switch looks

    s.followParameter();
    EXPECT_EQ (litButtons (s), c.lit);
}

// A selector writes the index of the clicked button: button 2 gives 2.0. A toggle has only button
// 0 and writes the opposite of its current state, 1.0 to 0.0 and back.
INSTANTIATE_TEST_SUITE_P (Clicks, SwitchClick, testing::Values (
    ClickCase { "colour", 3, 0.0f, 2, 2.0f, "001" },
    ClickCase { "colour", 3, 1.0f, 1, 1.0f, "010" },   // the lit button: same value again
    ClickCase { "auto", 1, 1.0f, 0, 0.0f, "0" },
    ClickCase { "auto", 1, 0.0f, 0, 1.0f, "1" }));

TEST (SwitchWithoutParameter, ButtonsStayUnlitAndClicksChangeNothing)
{
    test::TestProcessor processor;
    // copyState() brings the current parameter values into the tree first, so comparing its text
    // at the end reveals a write to any parameter.
    const auto before = processor.apvts.copyState().toXmlString();

    for (auto options : { 1, 3 })
    {
        Switch s (processor.apvts, "missing", optionsFor (options), "Caption");

        for (auto* button : s.buttons)
            button->triggerClick(); // a real click, through the button's own handling
        // triggerClick() only posts the click, so the queue must be emptied while the switch still
        // exists and before the lights are read.
        test::dispatchPendingMessages();
        EXPECT_FALSE (s.followParameter());

        EXPECT_EQ (litButtons (s), std::string ((size_t) options, '0')); // buttons never toggle themselves
    }

    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
}

//==============================================================================
TEST (SwitchAutomation, HostAutomationFromAnotherThreadPostsNothingAndRelightsWhenTheSwitchLooks)
{
    test::TestProcessor processor;
    Switch s (processor.apvts, "colour", { "CLEAN", "WARM", "TAPE" }, "Colour");
    EXPECT_FALSE (s.followParameter()); // the constructor has looked

    std::thread host ([&] { processor.set ("colour", 2.0f); });
    // Joining makes the write complete and visible to this thread, so the checks below cannot race
    // with it.
    host.join();

    test::dispatchPendingMessages();
    EXPECT_EQ (litButtons (s), "100"); // no message brought it

    // The result tells whether the look found a change: true for the first call after the write,
    // false for the next.
    EXPECT_TRUE (s.followParameter());
    EXPECT_EQ (litButtons (s), "001");
    EXPECT_FALSE (s.followParameter());
}

} // namespace
} // namespace qrwui
