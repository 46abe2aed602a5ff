// The editor without a mouse: Tab order, keys on each kind of control, the focus ring, and what
// assistive technology reads and does through every control's accessibility handler.

#include "editor/Editor.h"
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "state/PresetFile.h"
#include "state/PresetName.h"
#include "tests/support/WindowSystemFocus.h"
#include "tests/ui/UiTestSupport.h"
#include "tools/WindowManagerAtoms.h"
#include "TestSignals.h"
#include "ui/CornerGrip.h"
#include "ui/FocusRing.h"
#include "ui/KnobSlider.h"
#include "ui/PresetDisplay.h"
#include "ui/Switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace cp::test
{
namespace
{

// Before JUCE opens the display (the first editor does) and looks up the atoms a window manager
// would have made: on Xvfb there is none.
[[maybe_unused]] const auto windowManagerAtoms = []
{
    // A namespace-scope constant is initialised before any test body here runs, so the atoms exist
    // by the time a first editor asks for them; a fixture's SetUp would come late for an editor
    // built as a member. The returned true just gives the constant a value.
    cp::tools::internWindowManagerAtoms();
    return true;
}();

/** The host's view of change gestures: how many began and ended, per parameter index. */
struct GestureLog : juce::AudioProcessorListener
{
    // The listener interface makes both of these pure virtual, so they need bodies. Value changes
    // are ignored: the tests read values through plain() and use this log for gestures alone.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }

    // True once the parameter has had at least one gesture and each begin is matched by an end.
    // Two whole gestures count as complete too, so a test that wants exactly one also looks at
    // begun.
    bool completed (int index) const
    {
        return begun.count (index) > 0 && begun.at (index) == ended.at (index);
    }

    // Called just before an action, so that completed() speaks of that action and not of an
    // earlier one on the same parameter.
    void clear()
    {
        begun.clear();
        ended.clear();
    }

    // Keyed by the index the host sees, the same number indexOf() gives. A parameter that was
    // never touched has no entry.
    std::map<int, int> begun, ended;
};

// A processor and its editor without a window, enough for tests that call keyPressed, mouse
// handlers or the focus traverser directly. Controls are found by title, values are read back from
// the processor, and gestures records what a host would be told.
class EditorWithoutMouse : public ::testing::Test
{
protected:
    // The editor is a member, so it already exists when the log starts listening: gestures made
    // while building it are not counted.
    void SetUp() override { processor.addListener (&gestures); }
    void TearDown() override { processor.removeListener (&gestures); }

    /** The control whose accessibility title is `title`. */
    juce::Component& control (const juce::String& title)
    {
        // The Tab stops are searched first, so a title shared by a stop and some inner component
        // gives the stop.
        for (auto* candidate : editor->getFocusOrder())
            if (candidate->getTitle() == title)
                return *candidate;

        // Not a stop for Tab: the meters and the plate's arrows.
        std::function<juce::Component* (juce::Component&)> find = [&] (juce::Component& parent) -> juce::Component*
        {
            // Depth first: a child's own title is compared before its descendants are searched,
            // and the first match ends the search.
            for (auto* child : parent.getChildren())
            {
                if (child->getTitle() == title)
                    return child;

                if (auto* found = find (*child))
                    return found;
            }

            return nullptr;
        };

        auto* found = find (*editor);

        if (found == nullptr)
        {
            // The function returns a reference, so an ASSERT, which returns nothing, cannot be
            // used. The failure is recorded and the editor stands in as a valid object, which lets
            // the test run on and report the rest.
            ADD_FAILURE() << "no control called " << title;
            return *editor;
        }

        return *found;
    }

    // The accessibility handler of the control with this title. It needs the editor to be in a
    // window, so tests that use it, or valueText(), belong to EditorOnTheDisplay.
    juce::AccessibilityHandler& handler (const juce::String& title)
    {
        auto* accessibility = control (title).getAccessibilityHandler();

        if (accessibility == nullptr)
        {
            ADD_FAILURE() << title << " has no accessibility handler";
            // Static, because the returned reference must outlive this call. The handler refers to
            // the component, which is therefore declared first and destroyed last.
            static juce::Component nothing;
            static juce::AccessibilityHandler none { nothing, juce::AccessibilityRole::unspecified };
            return none;
        }

        return *accessibility;
    }

    // What assistive technology would read as the control's value. A handler without a value
    // interface gives an empty string, which is why plain buttons can be listed with "" in the
    // table of controls.
    juce::String valueText (const juce::String& title)
    {
        auto* value = handler (title).getValueInterface();
        return value != nullptr ? value->getCurrentValueAsString() : juce::String();
    }

    // The value in the parameter's own units, such as -18 for -18 dB, not the 0 to 1 that hosts
    // exchange.
    float plain (const char* id) { return processor.apvts.getRawParameterValue (id)->load(); }

    // The position in parameterIds() is used as the host's parameter index, so this holds only
    // while that list has the order in which the processor registers its parameters.
    static int indexOf (const char* id) { return parameterIds().indexOf (id); }

    // Members are destroyed in reverse order: the log first, which is why TearDown takes it off
    // the processor, then the editor, and the processor last because an editor reports its own
    // deletion to it.
    Processor processor;
    // createEditor() hands over ownership of a raw pointer, and the unique_ptr takes it on.
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
    GestureLog gestures;
};

/** The editor in a window on an X display, where its controls have accessibility handlers
    (a component gets one only inside a window). ctest runs these under xvfb-run. */
class EditorOnTheDisplay : public EditorWithoutMouse
{
protected:
    void SetUp() override
    {
        // Skipping returns from SetUp before the listener is added or a window opened, and
        // GoogleTest then leaves out the test body but still calls TearDown.
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "needs an X display: ctest runs this under xvfb-run";

        EditorWithoutMouse::SetUp();
        // Gives the editor its own native window with no style flags. From here getPeer() is
        // valid, which the helpers that send keys to the window depend on.
        editor->addToDesktop (0);
        editor->setVisible (true);
    }

    void TearDown() override
    {
        // TearDown also runs after a skipped SetUp, when the editor never reached the desktop.
        if (editor->isOnDesktop())
            editor->removeFromDesktop();

        EditorWithoutMouse::TearDown();
    }
};

//==============================================================================
struct ControlCase
{
    const char* title;
    juce::AccessibilityRole role;
    // Empty for a control that has no value to read.
    const char* valueText; ///< what it reads in a new instance
};

TEST_F (EditorOnTheDisplay, EveryControlHasItsRoleTitleAndValueText)
{
    using Role = juce::AccessibilityRole;
    // The texts are those of a fresh instance, so a changed parameter default or number format has
    // to be changed here as well.
    const ControlCase cases[] {
        { "Preset", Role::comboBox, "Init" },
        { "Previous preset", Role::button, "" },
        { "Next preset", Role::button, "" },
        { "Settings A", Role::radioButton, "" },
        { "Settings B", Role::radioButton, "" },
        { "Colour", Role::slider, "Clean" },
        { "External key", Role::toggleButton, "Off" },
        { "Auto gain", Role::toggleButton, "On" },
        { "Listen", Role::toggleButton, "Off" },
        { "Threshold", Role::slider, "-18.0 dB" },
        { "Ratio", Role::slider, "3.0:1" },
        { "Attack", Role::slider, "10 ms" },
        { "Release", Role::slider, "150 ms" },
        { "Knee", Role::slider, "6.0 dB" },
        { "Make-up", Role::slider, "0.0 dB" },
        { "Mix", Role::slider, "100 %" },
        { "Side-chain high-pass", Role::slider, "Off" },
        { "Output", Role::slider, "0.0 dB" },
        { "Channels", Role::slider, "Stereo" },
        { "Stereo link", Role::slider, "100 %" },
        { "Detector", Role::slider, "Peak" },
        { "Lookahead", Role::slider, "0.0 ms" },
        { "Gain reduction", Role::progressBar, "0.0 dB" },
        { "Input level", Role::progressBar, "silence" },
        { "Output level", Role::progressBar, "silence" },
    };

    // Channels, Stereo link, Detector and Lookahead sit in the expert drawer and are Tab stops
    // only while it is open, so they are checked in the state in which a user meets them.
    editor->setExpertOpen (true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.title);
        auto& accessibility = handler (c.title);
        EXPECT_EQ (accessibility.getRole(), c.role);
        EXPECT_EQ (accessibility.getTitle(), c.title);
        EXPECT_EQ (valueText (c.title), c.valueText);
        // An ignored element is left out of what a screen reader presents, however good its role
        // and title are.
        EXPECT_FALSE (accessibility.getCurrentState().isIgnored());
    }

    // Radio buttons have no value text in the table, so their state is checked here: a new
    // instance starts on slot A.
    EXPECT_TRUE (handler ("Settings A").getCurrentState().isChecked());
    EXPECT_FALSE (handler ("Settings B").getCurrentState().isChecked());
    EXPECT_TRUE (handler ("Auto gain").getCurrentState().isChecked());
    EXPECT_EQ (editor->getTitle(), "QRW Compressor");
    EXPECT_TRUE (editor->getDescription().startsWith ("Lower the threshold"));
}

TEST_F (EditorOnTheDisplay, TheCopyButtonNamesItsDirectionAndTheGripIsNoElement)
{
    // Taken by its place in the Tab order: Preset is 0, Settings A is 1, Settings B is 2 and the
    // copy button is 3. A new stop before it would shift this index.
    auto* copy = editor->getFocusOrder()[3]->getAccessibilityHandler();
    ASSERT_NE (copy, nullptr);
    EXPECT_EQ (copy->getRole(), juce::AccessibilityRole::button);
    // The three bytes are the UTF-8 form of the right arrow. The literal is split before B because
    // B is a hexadecimal digit and would otherwise be read as part of the last escape.
    EXPECT_EQ (copy->getTitle(), juce::String::fromUTF8 ("A\xe2\x86\x92" "B"));

    // The grip is found by its type among the editor's direct children.
    for (auto* child : editor->getChildren())
    {
        if (dynamic_cast<qrwui::CornerGrip*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isAccessible());
        }
    }

    // A knob is one element, the slider with its title: its caption is not read twice.
    auto* knob = control ("Threshold").getParentComponent();
    // control() gives the slider itself; the caption is a sibling of it, so the search goes
    // through their common parent.
    ASSERT_NE (knob, nullptr);

    for (auto* child : knob->getChildren())
    {
        if (dynamic_cast<juce::Label*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isAccessible());
        }
    }
}

//==============================================================================
TEST_F (EditorOnTheDisplay, EveryActionChangesItsParameterAsAHostGesture)
{
    struct ActionCase
    {
        const char* title;
        // Gets the control's handler and does what assistive technology would do through it. The
        // value is checked afterwards in the processor, not in the control.
        std::function<void (juce::AccessibilityHandler&)> act;
        const char* id;
        float expected;
    };

    const auto press = [] (juce::AccessibilityHandler& h) { EXPECT_TRUE (h.getActions().invoke (juce::AccessibilityActionType::press)); };
    const auto toggle = [] (juce::AccessibilityHandler& h) { EXPECT_TRUE (h.getActions().invoke (juce::AccessibilityActionType::toggle)); };
    const auto setTo = [] (double value) { return [value] (juce::AccessibilityHandler& h) { h.getValueInterface()->setValue (value); }; };
    // Steps a value as a screen reader does: the current value plus the interval its range
    // announces. The expected results below therefore also pin each control's interval, for
    // example 0.5 for Ratio, 3.0 to 3.5.
    const auto increment = [] (juce::AccessibilityHandler& h)
    {
        auto* value = h.getValueInterface();
        value->setValue (value->getCurrentValue() + value->getRange().getInterval());
    };

    // The cases share one processor and run in order, each starting from what the last one left.
    // Threshold is set to -20 and then stepped to -19, Mix goes from 40 to 45, and Colour is
    // pressed to 1 before it is set to 2. Reordering them changes the expected values.
    const ActionCase cases[] {
        { "Colour", press, "cp_color", 1.0f },
        { "Colour", setTo (2.0), "cp_color", 2.0f },
        { "External key", toggle, "cp_sc_external", 1.0f },
        { "Auto gain", press, "cp_auto", 0.0f },
        { "Listen", toggle, "cp_sc_listen", 1.0f },
        { "Threshold", setTo (-20.0), "cp_threshold", -20.0f },
        { "Threshold", increment, "cp_threshold", -19.0f },
        { "Ratio", increment, "cp_ratio", 3.5f },
        { "Release", increment, "cp_release", 160.0f },
        { "Mix", setTo (40.0), "cp_mix", 40.0f },
        { "Mix", increment, "cp_mix", 45.0f },
        { "Side-chain high-pass", increment, "cp_sidechain", 10.0f },
        { "Output", setTo (-3.0), "cp_output", -3.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " " + c.id);
        gestures.clear();
        c.act (handler (c.title));
        EXPECT_FLOAT_EQ (plain (c.id), c.expected);
        EXPECT_TRUE (gestures.completed (indexOf (c.id))) << "as a complete host gesture";
    }

    // The texts follow from the last case for each control: Threshold ended at -19, and Colour at
    // 2, which reads as Tape.
    EXPECT_EQ (valueText ("Threshold"), "-19.0 dB");
    EXPECT_EQ (valueText ("Colour"), "Tape");
}

TEST_F (EditorWithoutMouse, TheThresholdLineMovesWithTheKnobsKeysAndTheMouseAsHostGestures)
{
    // The line belongs to the graph, and the drag below needs the plot laid out, since it turns
    // pixels into decibels by the plot's height.
    editor->setGraphOpen (true);
    auto& history = editor->getHistory();
    ASSERT_TRUE (history.getWantsKeyboardFocus());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        float expected; ///< the threshold after it, from the default of -18 dB
    };

    using K = juce::KeyPress;
    const auto drag = [&history] (float pixelsUp, juce::ModifierKeys mods)
    {
        // Puts the line itself at -18 dB before the grab point is worked out from it, so the press
        // lands on the line.
        history.setThreshold (-18.0f);
        const juce::Point<float> grab { 200.0f, history.yForDb (-18.0f) };
        const auto down = qrwui::test::mouseEventAt (history, grab, mods);
        // The press, one move and the release are sent by hand. The release repeats the last
        // position, so it ends the gesture without a further change.
        history.mouseDown (down);
        history.mouseDrag (down.withNewPosition (grab.translated (0.0f, -pixelsUp)));
        history.mouseUp (down.withNewPosition (grab.translated (0.0f, -pixelsUp)));
    };
    // The plot's height covers 60 dB. If it were 120 pixels high, a pixel would be 0.5 dB: 20
    // pixels up would raise the threshold by 10 dB, and by 1 dB in the fine drag, which moves a
    // tenth as far.
    const auto dbPerPixel = 60.0f / (float) history.getPlotArea().getHeight();

    // An arrow moves 1 dB, with Shift 0.1 dB, and a page key 6 dB. Unlike the knob's key cases
    // further down, each of these starts again from -18 dB.
    const Case cases[] {
        { "Up", [&] { history.keyPressed (K (K::upKey)); }, -17.0f },
        { "Shift-Down", [&] { history.keyPressed (K (K::downKey, juce::ModifierKeys::shiftModifier, 0)); }, -18.1f },
        { "Page Down", [&] { history.keyPressed (K (K::pageDownKey)); }, -24.0f },
        { "Page Up", [&] { history.keyPressed (K (K::pageUpKey)); }, -12.0f },
        { "a drag of 20 pixels up", [&] { drag (20.0f, {}); }, -18.0f + 20.0f * dbPerPixel },
        { "a fine drag of 20 pixels up", [&] { drag (20.0f, juce::ModifierKeys::shiftModifier); }, -18.0f + 2.0f * dbPerPixel },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Undoes the previous case. The parameter alone is not enough: the timer callback has to
        // run before the line shows -18 dB again and steps from there.
        test::setParameter (processor, "cp_threshold", -18.0f);
        editor->timerCallback(); // the line follows the parameter
        // Cleared after the reset, so that only what the action itself does is counted.
        gestures.clear();
        c.act();

        // The parameter snaps to its 0.1 dB steps.
        EXPECT_NEAR (plain ("cp_threshold"), c.expected, 0.051f);
        EXPECT_TRUE (gestures.completed (indexOf ("cp_threshold"))) << "as a complete host gesture";
        // completed() would accept several gestures in a row; one key or one whole drag must reach
        // the host as a single gesture.
        EXPECT_EQ (gestures.begun[indexOf ("cp_threshold")], 1);
    }

    // A false result lets JUCE offer the key to the parent components, so the line must not claim
    // keys it has no use for.
    EXPECT_FALSE (history.keyPressed (juce::KeyPress (juce::KeyPress::leftKey))) << "other keys go on";
}

TEST_F (EditorOnTheDisplay, TheThresholdLineIsASliderThatAssistiveTechnologySets)
{
    editor->setGraphOpen (true);
    // Until the timer has run, the line need not show the parameter's value, and the text read
    // below comes from the line.
    editor->timerCallback(); // the line follows the parameter

    auto& line = handler ("Threshold line");
    EXPECT_EQ (line.getRole(), juce::AccessibilityRole::slider);
    auto* value = line.getValueInterface();
    ASSERT_NE (value, nullptr);
    EXPECT_FALSE (value->isReadOnly());
    EXPECT_EQ (value->getCurrentValueAsString(), "-18.0 dB");
    // A screen reader adds this interval to step the value, so it must match what an arrow key
    // does for the two ways to agree.
    EXPECT_EQ (value->getRange().getInterval(), 1.0) << "the step of the knob's arrow keys";
    EXPECT_EQ (value->getRange().getMinimumValue(), -48.0) << "the threshold's range";
    EXPECT_EQ (value->getRange().getMaximumValue(), 0.0);

    struct Case
    {
        const char* what;
        std::function<void()> set;
        float expected;
    };

    // Run in order on one line: -30 is set, a step of 1 gives -29, the text gives -6.5, and -90 is
    // held at the range's lowest, -48.
    const Case cases[] {
        { "a value", [&] { value->setValue (-30.0); }, -30.0f },
        { "a step up", [&] { value->setValue (value->getCurrentValue() + value->getRange().getInterval()); }, -29.0f },
        { "as text", [&] { value->setValueAsString ("-6.5"); }, -6.5f },
        { "below the range: the threshold's lowest", [&] { value->setValue (-90.0); }, -48.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        gestures.clear();
        c.set();
        // The margin is half of the parameter's 0.1 dB step with a little left over for float
        // rounding.
        EXPECT_NEAR (plain ("cp_threshold"), c.expected, 0.051f);
        EXPECT_TRUE (gestures.completed (indexOf ("cp_threshold"))) << "as a complete host gesture";
        // The action changes the parameter, and the line takes the value over at the next timer
        // callback. The text below needs this, and so does the step case, which starts from the
        // line's current value.
        editor->timerCallback();
        EXPECT_EQ (value->getCurrentValueAsString(), juce::String (c.expected, 1) + " dB") << "the line follows";
    }
}

TEST_F (EditorOnTheDisplay, ThePlatesArrowsStepThePresetAndItsPressOpensIt)
{
    const auto& presets = factoryPresets();
    EXPECT_TRUE (handler ("Next preset").getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (processor.getCurrentPresetName(), presets[1].name);
    EXPECT_EQ (valueText ("Preset"), presets[1].name);
    // Loading a preset changes parameters too, and the host must see those changes as finished
    // gestures.
    EXPECT_TRUE (gestures.completed (indexOf ("cp_threshold")));

    // The first press goes from preset 1 back to preset 0, and the second goes round from there to
    // the last one.
    EXPECT_TRUE (handler ("Previous preset").getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler ("Previous preset").getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_EQ (processor.getCurrentPresetName(), presets.back().name);

    auto& plate = dynamic_cast<qrwui::PresetDisplay&> (control ("Preset"));
    int opened = 0;
    // Replaces the editor's own callback, so the two actions below are counted instead of doing
    // what a click normally does.
    plate.onClick = [&opened] { ++opened; };
    EXPECT_TRUE (handler ("Preset").getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (handler ("Preset").getActions().invoke (juce::AccessibilityActionType::showMenu));
    EXPECT_EQ (opened, 2);
}

TEST_F (EditorOnTheDisplay, TheABSwitchesSelectTheirSlotAsOneBurstOfGestures)
{
    // Gives slot A something other than the start state, so that the last check can tell whether
    // coming back to A restores its own preset.
    processor.applyPreset (9);
    // Applying the preset may have been logged as well; what is checked below must come from the
    // switch to B.
    gestures.clear();
    EXPECT_TRUE (handler ("Settings B").getActions().invoke (juce::AccessibilityActionType::press));
    // Without this the slot would still be A at the next check.
    qrwui::test::dispatchPendingMessages(); // a button's click comes as a message
    EXPECT_EQ (processor.getActiveSlot(), Processor::Slot::b);

    // Switching slots replaces the whole set of preset parameters, so each index in the table must
    // have had its own finished gesture.
    for (size_t i = 0; i < numPresetParameters; ++i)
        EXPECT_TRUE (gestures.completed ((int) presetParameterIndices[i])) << parameterIds()[(int) presetParameterIndices[i]];

    EXPECT_TRUE (handler ("Settings B").getCurrentState().isChecked());
    EXPECT_FALSE (handler ("Settings A").getCurrentState().isChecked());

    // Toggle, as a screen reader may do it, chooses too.
    EXPECT_TRUE (handler ("Settings A").getActions().invoke (juce::AccessibilityActionType::toggle));
    // The toggle is delivered as a message just like the press above, so the slot is read only
    // after this.
    qrwui::test::dispatchPendingMessages();
    EXPECT_EQ (processor.getActiveSlot(), Processor::Slot::a);
    EXPECT_EQ (processor.getCurrentPresetName(), factoryPresets()[9].name);
}

TEST_F (EditorOnTheDisplay, TheMetersReadThePublishedLevelsAFewTimesASecond)
{
    // Gain reduction is held as a negative number of decibels and read out as a positive amount:
    // -4.5 becomes "4.5 dB".
    processor.gainReductionDb = -4.5f;

    // A level that stays published, as the audio thread publishes it block after block.
    for (int tick = 0; tick < 120; ++tick)
    {
        // Both levels are written again before each tick, whereas gain reduction is set once. The
        // texts are read after 120 ticks, so the checks concern a settled reading and not the
        // first one.
        processor.inputLevelDb = -12.3f;
        processor.outputLevelDb = -8.0f;
        editor->timerCallback();
    }

    EXPECT_EQ (valueText ("Gain reduction"), "4.5 dB");
    EXPECT_EQ (valueText ("Input level"), "-12.3 dB");
    EXPECT_EQ (valueText ("Output level"), "-8.0 dB");
}

//==============================================================================
TEST_F (EditorWithoutMouse, TabAndShiftTabVisitEveryControlInReadingOrder)
{
    // The exact order of the stops with the expert drawer closed. The loops below take their
    // length from this list, so a new control needs an entry here.
    const juce::StringArray expected {
        "Preset", "Settings A", "Settings B", juce::String::fromUTF8 ("A\xe2\x86\x92" "B"), "Colour", "External key",
        "Auto gain", "Listen", "Threshold", "Ratio", "Attack", "Release", "Knee", "Make-up", "Mix",
        "Side-chain high-pass", "Output", "Expert controls", "Graph"
    };

    // A control's title, or a button's visible text when it has no title, or else an empty string.
    const auto titleOf = [] (juce::Component* c)
    {
        auto* button = dynamic_cast<juce::Button*> (c);
        return c->getTitle().isNotEmpty() ? c->getTitle() : button != nullptr ? button->getButtonText() : juce::String();
    };

    // The traverser comes from the first stop and follows the order Tab would take, with no window
    // or real focus needed.
    auto traverser = editor->getFocusOrder().front()->createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);

    juce::StringArray forwards, backwards;
    auto* current = traverser->getDefaultComponent (editor.get());

    // The step runs after each title is added, so when the loop ends current is one past the last
    // control, which the wrap check relies on.
    for (int i = 0; i < expected.size(); ++i, current = traverser->getNextComponent (current))
        forwards.add (titleOf (current));

    EXPECT_EQ (forwards, expected);
    EXPECT_EQ (titleOf (current), "Preset") << "Tab after the last control wraps to the first";

    // Starts from Preset, where the forward walk ended, so the first step back reaches the last
    // control. Inserting at the front turns the backward visit into reading order, and the same
    // expected list serves both ways.
    for (int i = 0; i < expected.size(); ++i)
        backwards.insert (0, titleOf (current = traverser->getPreviousComponent (current)));

    EXPECT_EQ (backwards, expected);

    for (auto* stop : editor->getFocusOrder())
        EXPECT_TRUE (stop->getWantsKeyboardFocus()) << titleOf (stop);

    // The expert drawer's controls, while it is open, right after its switch.
    editor->setExpertOpen (true);
    // Asked for afresh after the drawer opens, so the walk starts from the new order.
    traverser = editor->getFocusOrder().front()->createKeyboardFocusTraverser();
    juce::StringArray withExpert;
    current = traverser->getDefaultComponent (editor.get());

    // Four more stops than before: the drawer's controls.
    for (int i = 0; i < expected.size() + 4; ++i, current = traverser->getNextComponent (current))
        withExpert.add (titleOf (current));

    auto expectedWithExpert = expected;
    // The insertion index is looked up in the unchanged list, so it stays the same and each title
    // pushes the earlier ones back. The titles are therefore written in reverse: Tab meets
    // Channels, Stereo link, Detector and Lookahead, then Graph.
    for (const auto* title : { "Lookahead", "Detector", "Stereo link", "Channels" })
        expectedWithExpert.insert (expected.indexOf ("Graph"), title);
    EXPECT_EQ (withExpert, expectedWithExpert);
}

//==============================================================================
struct KeyCase
{
    juce::KeyPress key;
    // The value after this key, given all the keys before it in the table.
    float expectedThreshold;
};

TEST_F (EditorWithoutMouse, KeysOnAKnobStepItAsHostGesturesAndOtherKeysGoOn)
{
    auto& knob = dynamic_cast<qrwui::KnobSlider&> (control ("Threshold"));
    using K = juce::KeyPress;
    const auto shift = juce::ModifierKeys::shiftModifier;

    // From the default, -18 dB, each in turn.
    const KeyCase cases[] {
        { K (K::upKey), -17.0f },      { K (K::rightKey), -16.0f },     { K (K::downKey), -17.0f },
        { K (K::upKey, shift, 0), -16.9f }, { K (K::leftKey, shift, 0), -17.0f },
        { K (K::pageUpKey), -11.0f },  { K (K::pageDownKey), -17.0f },  { K (K::homeKey), -48.0f },
        { K (K::endKey), 0.0f },       { K (K::deleteKey), -18.0f },
        { K (K::endKey), 0.0f },       { K (K::backspaceKey), -18.0f },
    };

    // Nothing is reset between keys. After Shift-Left has brought the value back to -17, Page Up
    // adds 6 for -11 and Page Down returns to -17; Home and End go to the range's ends, -48 and 0,
    // and Delete and Backspace restore the default. End comes again before Backspace so that there
    // is something to restore.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        gestures.clear();
        EXPECT_TRUE (knob.keyPressed (c.key));
        EXPECT_NEAR (plain ("cp_threshold"), c.expectedThreshold, 1.0e-4);
        EXPECT_TRUE (gestures.completed (indexOf ("cp_threshold")));
    }

    // The knob must return false for these so that others can use them: Tab moves the focus, for
    // instance, and Up with Ctrl is not taken for a plain Up.
    for (const auto& unused : { K ('a', {}, 'a'), K (K::spaceKey), K (K::tabKey), K (K::upKey, juce::ModifierKeys::ctrlModifier, 0),
                                K (K::escapeKey) })
        EXPECT_FALSE (knob.keyPressed (unused)) << unused.getTextDescription();

    // The last key in the table left the default, so this shows that the refused keys changed
    // nothing on their way.
    EXPECT_NEAR (plain ("cp_threshold"), -18.0f, 1.0e-4);
}

TEST_F (EditorWithoutMouse, KeysOnSwitchesAndThePlateDoWhatTheyShow)
{
    using K = juce::KeyPress;
    auto& autoGain = dynamic_cast<qrwui::Switch&> (control ("Auto gain"));
    auto& colour = dynamic_cast<qrwui::Switch&> (control ("Colour"));
    auto& plate = dynamic_cast<qrwui::PresetDisplay&> (control ("Preset"));

    // Auto gain starts on, so Space turns it off and Return turns it on again.
    EXPECT_TRUE (autoGain.keyPressed (K (K::spaceKey)));
    EXPECT_EQ (plain ("cp_auto"), 0.0f);
    EXPECT_TRUE (autoGain.keyPressed (K (K::returnKey)));
    EXPECT_EQ (plain ("cp_auto"), 1.0f);
    // The log is not cleared between the two keys, so this covers both: each gesture that began
    // has ended.
    EXPECT_TRUE (gestures.completed (indexOf ("cp_auto")));
    EXPECT_FALSE (autoGain.keyPressed (K (K::rightKey))) << "a toggle has no left and right";

    // Return and Space go through the three positions and round again: 0, 1, 2, 0. Left and Right
    // stop at the ends instead: Left at 0 stays at 0, and the last Right stays at 2.
    for (const auto& [key, expected] : std::vector<std::pair<K, float>> { { K (K::returnKey), 1.0f }, { K (K::spaceKey), 2.0f },
                                                                           { K (K::spaceKey), 0.0f }, { K (K::leftKey), 0.0f },
                                                                           { K (K::rightKey), 1.0f }, { K (K::rightKey), 2.0f },
                                                                           { K (K::rightKey), 2.0f } })
    {
        // True even when the switch is already at its end and the value stays put: an arrow key at
        // the end is still used up and does not go on to the parent.
        EXPECT_TRUE (colour.keyPressed (key));
        EXPECT_EQ (plain ("cp_color"), expected) << key.getTextDescription();
    }

    EXPECT_TRUE (plate.keyPressed (K (K::rightKey)));
    EXPECT_EQ (processor.getCurrentPresetName(), factoryPresets()[1].name);
    EXPECT_TRUE (plate.keyPressed (K (K::leftKey)));
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");

    int opened = 0;
    plate.onClick = [&opened] { ++opened; };
    EXPECT_TRUE (plate.keyPressed (K (K::returnKey)));
    EXPECT_TRUE (plate.keyPressed (K (K::spaceKey)));
    EXPECT_EQ (opened, 2);

    for (const auto& unused : { K ('x', {}, 'x'), K (K::upKey), K (K::F1Key), K (K::spaceKey, juce::ModifierKeys::commandModifier, 0) })
    {
        EXPECT_FALSE (plate.keyPressed (unused)) << unused.getTextDescription();
        EXPECT_FALSE (colour.keyPressed (unused)) << unused.getTextDescription();
    }
}

//==============================================================================
/** Keys as the window system delivers them to the editor's window: to whatever has the focus. */
void typeIntoWindow (juce::Component& window, const juce::String& text)
{
    // A key press with a character and no key code, which is what a text field inserts. The window
    // must be on the desktop, because getPeer() is null otherwise.
    for (const auto character : text)
        window.getPeer()->handleKeyPress (juce::KeyPress (0, {}, character));
}

void pressInWindow (juce::Component& window, int keyCode, juce::ModifierKeys modifiers = {})
{
    // The counterpart for keys that act rather than type: a key code and modifiers, with no
    // character.
    window.getPeer()->handleKeyPress (juce::KeyPress (keyCode, modifiers, 0));
}

/** Delivers messages for a while, as the message loop would: windows map and focus arrives. */
void runMessageLoopFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (juce::Time::getMillisecondCounter() < end)
    {
        // Draining the queue once would not do, because the X server answers in its own time. The
        // short sleep gives it room between rounds without keeping a core busy.
        qrwui::test::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
}

struct MenuCommand
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    int item;
    // What the name field must hold, fully selected, when the dialog opens.
    const char* initialText;
};

// Adds the parameter to the display fixture, so SetUp, the skip without a display and TearDown
// work as they do there.
class EditorOnTheDisplayAfterTheMenu : public EditorOnTheDisplay, public ::testing::WithParamInterface<MenuCommand>
{
};

TEST_P (EditorOnTheDisplayAfterTheMenu, TakesTheFocusWithTheNameSelectedAndTheMenuGone)
{
    // A user preset, so that Rename has something to rename.
    const auto& library = editor->getPresetMenu().getLibrary();
    const auto file = library.fileFor (PresetName::check ("Mine"));
    // The preset is first written to its file and then applied with that file's path, so that the
    // processor has a stored preset as its current one. Without the file there would be nothing to
    // rename.
    ASSERT_TRUE (PresetFile::write ({ "Mine", currentValuesOf (processor.presetParameters) }, processor.presetParameters, file).wasOk());
    processor.applyUserPreset ({ "Mine", currentValuesOf (processor.presetParameters) }, library.relativePathOf (file));
    runMessageLoopFor (100);

    // The real menu, open over the editor; the item is chosen while its window is still up,
    // which is when the menu calls back.
    editor->getPresetMenu().showPresetMenu();
    runMessageLoopFor (100);
    // Calls the menu's own callback with the item's number, as a choice in the menu would, with no
    // need to find the item on screen.
    editor->getPresetMenu().createPresetMenuCallback() (GetParam().item);
    juce::PopupMenu::dismissAllActiveMenus();
    // Gives the menu's window time to go and the focus time to reach the field; both come from the
    // window system, not from the calls above.
    runMessageLoopFor (200);

    auto& prompt = editor->getPrompt();
    ASSERT_TRUE (prompt.isOpen());
    // False asks about the field itself and does not count focus held by a child.
    EXPECT_TRUE (prompt.field.hasKeyboardFocus (false)) << "the name field has no keyboard focus";
    EXPECT_EQ (prompt.field.getHighlightedText(), GetParam().initialText);

    auto& desktop = juce::Desktop::getInstance();

    // Each top-level window other than the editor must be hidden by now; a menu left up would
    // cover the dialog.
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        if (auto* window = desktop.getComponent (i); window != editor.get())
        {
            EXPECT_FALSE (window->isVisible()) << "a window is still up over the dialog: " << window->getName();
        }
    }

    // The keys go to the window and not to the field, so this shows where the focus really is. The
    // result is "Typed" and not "MineTyped" because the first character replaces the selected
    // name.
    typeIntoWindow (*editor, "Typed");
    EXPECT_EQ (prompt.field.getText(), "Typed");

    pressInWindow (*editor, juce::KeyPress::escapeKey);
    runMessageLoopFor (20); // the field reports Escape as a message
    EXPECT_FALSE (prompt.isOpen());
    // The preset was written to the library's own location, so it is removed to keep it from
    // turning up in later tests.
    file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (NameDialog, EditorOnTheDisplayAfterTheMenu, ::testing::Values (
    MenuCommand { "Save", PresetMenu::savePresetItem, "Mine" },
    MenuCommand { "Rename", PresetMenu::renamePresetItem, "Mine" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (EditorOnTheDisplay, WhenItsWindowGainsTheFocusTheFirstTabLandsOnTheFirstControl)
{
    // Lets the window appear first. The check that follows makes sure the focus seen later comes
    // from the window system and was not there from the start.
    runMessageLoopFor (100);
    ASSERT_FALSE (editor->hasKeyboardFocus (true));

    // The window system gives the editor's window the focus; nothing inside is focused by hand.
    giveWindowInputFocus (editor->getWindowHandle());
    runMessageLoopFor (200);
    ASSERT_TRUE (editor->getPeer()->isFocused());
    // Focus on the editor and not on a child is the starting point that makes the next Tab go to
    // the first control.
    EXPECT_TRUE (editor->hasKeyboardFocus (false)) << "the focus rests on the editor itself";

    const auto order = editor->getFocusOrder();
    pressInWindow (*editor, juce::KeyPress::tabKey);
    EXPECT_TRUE (order.front()->hasKeyboardFocus (false)) << "the first Tab lands on the first control";
    pressInWindow (*editor, juce::KeyPress::tabKey);
    EXPECT_TRUE (order[1]->hasKeyboardFocus (false));
    // The first Shift-Tab goes from the second control to the first, and the next one goes round
    // to the end of the order.
    pressInWindow (*editor, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    pressInWindow (*editor, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);

    // The drawer's parts, last in the order, are hidden while the graph is closed.
    auto* last = *std::find_if (order.rbegin(), order.rend(), [] (auto* control) { return control->isShowing(); });
    // The ring is checked after the focus, because it is shown only once the change has been
    // announced.
    EXPECT_TRUE (last->hasKeyboardFocus (false)) << "Shift-Tab goes round to the last";
    runMessageLoopFor (20); // focus changes are announced as a message
    EXPECT_TRUE (qrwui::isFocusRingShown (*last));
}

TEST_F (EditorOnTheDisplay, TabAndShiftTabGoRoundTheNameDialogAndEnterAndEscapeStillWork)
{
    editor->getPresetMenu().savePreset();
    runMessageLoopFor (100);

    auto& prompt = editor->getPrompt();
    ASSERT_TRUE (prompt.isOpen());
    ASSERT_TRUE (prompt.field.hasKeyboardFocus (false));

    // Forward round the field, Save and Cancel, and back the other way, as the window gets the keys.
    const std::vector<juce::Component*> forward { &prompt.confirmButton, &prompt.cancelButton, &prompt.field, &prompt.confirmButton };

    // The focus starts in the name field, so the first Tab reaches the confirm button. The fourth
    // entry repeats it to show that Tab goes round inside the dialog and does not leave it for the
    // editor's controls.
    for (auto* expected : forward)
    {
        pressInWindow (*editor, juce::KeyPress::tabKey);
        EXPECT_TRUE (expected->hasKeyboardFocus (false)) << expected->getName() << " " << expected->getTitle();
    }

    // The loop ended on the confirm button, so one step back is the field and the next goes round
    // to Cancel.
    pressInWindow (*editor, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (prompt.field.hasKeyboardFocus (false));
    pressInWindow (*editor, juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (prompt.cancelButton.hasKeyboardFocus (false));

    // Enter on Cancel cancels; Escape closes from anywhere; Enter in the field confirms.
    pressInWindow (*editor, juce::KeyPress::returnKey);
    // The button's click is delivered as a message, so the dialog is still open until the queue
    // has run.
    runMessageLoopFor (20);
    EXPECT_FALSE (prompt.isOpen()) << "Enter on Cancel";

    editor->getPresetMenu().savePreset();
    runMessageLoopFor (50);
    // Moves the focus off the field, so that Escape is tried from a button.
    pressInWindow (*editor, juce::KeyPress::tabKey);
    pressInWindow (*editor, juce::KeyPress::escapeKey);
    EXPECT_FALSE (prompt.isOpen()) << "Escape on Save";

    editor->getPresetMenu().savePreset();
    runMessageLoopFor (50);
    // Nothing is focused by hand after reopening, so the text arrives only if the dialog gave its
    // field the focus again.
    typeIntoWindow (*editor, "Tabbed");
    pressInWindow (*editor, juce::KeyPress::returnKey);
    runMessageLoopFor (20);
    EXPECT_FALSE (prompt.isOpen());
    // Shows that Enter confirmed the name and did not merely close the dialog: the saved preset is
    // now the current one.
    EXPECT_EQ (processor.getCurrentPresetName(), "Tabbed");
    editor->getPresetMenu().getLibrary().fileFor (PresetName::check ("Tabbed")).deleteFile();
}

TEST (FocusRings, FollowTheFocusWhileTheKeyboardIsInUseAndAClickHidesThem)
{
    // Plain components without a window are enough, because the test calls the listener methods
    // itself in the order the real events would come.
    juce::Component window, first, second;
    window.addAndMakeVisible (first);
    window.addAndMakeVisible (second);

    // Declared after the components it watches, so it is destroyed before them.
    qrwui::KeyboardFocusRings rings (window);
    rings.watch (first);
    rings.watch (second);

    // Focus given by a click: no ring.
    rings.globalFocusChanged (&first);
    EXPECT_FALSE (qrwui::isFocusRingShown (first));

    // A key (Tab) on the first, then the focus moves on: the ring follows it.
    rings.keyPressed (juce::KeyPress (juce::KeyPress::tabKey), &first);
    // The focus change alone does not bring up a ring, as the check above shows; it is the key
    // press before it that switches the rings on.
    rings.globalFocusChanged (&second);
    EXPECT_TRUE (qrwui::isFocusRingShown (second));
    EXPECT_FALSE (qrwui::isFocusRingShown (first));

    rings.globalFocusChanged (&first);
    EXPECT_TRUE (qrwui::isFocusRingShown (first));
    EXPECT_FALSE (qrwui::isFocusRingShown (second));

    // A click anywhere in the window hides it, and the next focus change shows none.
    rings.mouseDown (qrwui::test::mouseEventAt (second, {}));
    EXPECT_FALSE (qrwui::isFocusRingShown (first));
    // The click has also ended keyboard use, so the ring stays off until another key is pressed.
    rings.globalFocusChanged (&second);
    EXPECT_FALSE (qrwui::isFocusRingShown (second));
}

TEST_F (EditorWithoutMouse, AFocusedKnobDrawsAnAmberRingAtTheEditorsScale)
{
    // Two sizes, so that a ring which grew thicker with the editor would show up in the count.
    for (const auto scale : { 1.0, 2.0 })
    {
        const auto size = juce::Point<int> (juce::roundToInt (Editor::width * scale), juce::roundToInt (Editor::height * scale));
        editor->setSize (size.x, size.y);
        auto& knob = control ("Threshold");

        // Both pictures are of the same knob at the same size and differ only in the ring, so what
        // changes between them is the ring.
        qrwui::setFocusRingShown (knob, false);
        const auto plainImage = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        qrwui::setFocusRingShown (knob, true);
        const auto ringed = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);

        int amber = 0;

        // Counts pixels that the ring changed and that are amber: strong in red, weak in blue.
        // Comparing with the plain picture keeps the knob's own warm colours out of the count.
        for (int y = 0; y < ringed.getHeight(); ++y)
            for (int x = 0; x < ringed.getWidth(); ++x)
                if (ringed.getPixelAt (x, y) != plainImage.getPixelAt (x, y) && ringed.getPixelAt (x, y).getRed() > 150
                    && ringed.getPixelAt (x, y).getBlue() < 120)
                    ++amber;

        // A ring round the knob and its value (about 112 x 160 design units): its length in
        // pixels grows with the scale, its width does not.
        EXPECT_GT (amber, (int) (400 * scale)) << scale;
        // A box of 112 by 160 has an outline of 544 units. With a ring of fixed width the count
        // doubles from scale 1 to 2, so the limits go from 400 and 1500 to 800 and 3000; a width
        // that scaled too would make it four times as large.
        EXPECT_LT (amber, (int) (1500 * scale)) << scale;
    }
}

} // namespace
} // namespace cp::test
