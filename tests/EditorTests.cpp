/*
 * Exercises the compressor's editor window together with a real processor, without putting a
 * window on screen. Tests push parameter changes and meter levels into the processor, run the
 * editor's timer callback by hand, and then read back widget state, component bounds or rendered
 * pixels. Clicks and restored window sizes travel through the message queue, so those tests drain
 * it before checking. The fixtures build on one base that owns a processor and its editor;
 * parameterised ones repeat the checks at several window sizes, and another works on preset files
 * on disk. Two things outlive a single editor and have to be put back: the preset folder and the
 * switch that turns the static drawing layer off.
 */
#include "tests/support/ImageDifference.h"
#include "TestSignals.h"

#include "editor/Editor.h"
#include "editor/EditorScale.h"
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "tools/PresetChoice.h"
#include "ui/DesignScale.h"
#include "ui/Knob.h"
#include "ui/Palette.h"
#include "ui/PresetDisplay.h"
#include "ui/StaticLayer.h"
#include "ui/Switch.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace juce
{
// The message loop's own dispatch step, defined in juce_events; JUCE only exposes it through the
// modal loops, which this build switches off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace cp::test
{
namespace
{

/** Delivers every message waiting in the queue, as the message loop would. */
void dispatchPendingMessages()
{
    // Passing true makes the call return false once the queue is empty instead of waiting, which
    // is what ends the loop. A message posted by a handler during the drain is delivered too,
    // because the queue is asked again after each dispatch.
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}

/** The parts of the window, in whichever panel each one is. */
enum Part
{
    // The order is part of the contract. partOf() turns the run from colourPart to lookaheadPart
    // into an index by subtracting colourPart, so those entries must stay contiguous and in the
    // order of the editor's controls. With colourPart at 4 and thresholdPart at 8, the threshold
    // is control 4; lookaheadPart at 20 is control 16. A new control goes into this run at its
    // place in the table, other parts go outside it.
    presetDisplayPart,
    grMeterPart,
    inMeterPart,
    outMeterPart,
    colourPart,      // the controls in the control table's order
    externalKeyPart,
    autoGainPart,
    listenPart,
    thresholdPart,
    ratioPart,
    attackPart,
    releasePart,
    kneePart,
    makeupPart,
    mixPart,
    sidechainPart,
    outputPart,
    channelsPart,
    linkPart,
    detectorPart,
    lookaheadPart,
    footerPart,
    slotAPart,
    slotBPart,
    copySlotPart,
    presetMenuAnchorPart,
    graphButtonPart,
    expertButtonPart,
    historyPart,
    curvePart,
    gripPart
};

juce::Component& partOf (Editor& editor, Part part)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a newly added part. The controls are spelled out for the same reason and break out to the
    // indexed lookup below the switch.
    switch (part)
    {
        case presetDisplayPart: return editor.getHeader().presetDisplay;
        case grMeterPart: return editor.getMeters().grMeter;
        case inMeterPart: return editor.getMeters().inMeter;
        case outMeterPart: return editor.getMeters().outMeter;
        case footerPart: return editor.getFooterLink();
        case slotAPart: return editor.getHeader().slotAButton;
        case slotBPart: return editor.getHeader().slotBButton;
        case copySlotPart: return editor.getHeader().copySlotButton;
        case presetMenuAnchorPart: return editor.getHeader().presetMenuAnchor;
        case graphButtonPart: return editor.getHeader().graphButton;
        case expertButtonPart: return editor.getHeader().expertButton;
        case historyPart: return editor.getHistory();
        case curvePart: return editor.getCurve();
        case gripPart: return editor.getGrip();
        case colourPart: case externalKeyPart: case autoGainPart: case listenPart:
        case thresholdPart: case ratioPart: case attackPart: case releasePart:
        case kneePart: case makeupPart: case mixPart: case sidechainPart: case outputPart:
        case channelsPart: case linkPart: case detectorPart: case lookaheadPart:
            break;
    }

    // Reached by the control parts listed last in the switch; the subtraction gives an index from
    // 0 for colourPart to 16 for lookaheadPart.
    return editor.getControl ((size_t) (part - colourPart));
}

/** Where `part` lies in the window's coordinates. */
juce::Rectangle<int> windowBoundsOf (Editor& editor, Part part)
{
    // The parts sit inside different panels, so their own getBounds() are relative to different
    // parents. getLocalArea() converts through the parents between the part and the editor,
    // transforms included, which makes the results comparable with each other and with the design
    // tables.
    auto& component = partOf (editor, part);
    return editor.getLocalArea (&component, component.getLocalBounds());
}

// Base of the editor fixtures. GoogleTest constructs a new object for each test, so a test starts
// with a fresh processor and an editor opened at its default size, and changes to either do not
// leak into the next test.
class EditorTest : public ::testing::Test
{
protected:
    // The caller must name the type the part really has. The cast yields null for any other type,
    // and jassert reports that in debug builds before the reference is formed.
    template <typename Type>
    Type& child (Part part)
    {
        auto* component = dynamic_cast<Type*> (&partOf (*editor, part));
        jassert (component != nullptr);
        return *component;
    }

    juce::Rectangle<int> boundsOf (Part part) { return windowBoundsOf (*editor, part); }

    /** Whether `part` and every component between it and the window are visible. */
    bool isShownInWindow (Part part)
    {
        // The walk goes up through the parents because a control inside a closed drawer can be
        // visible itself while its panel is not. It stops at the editor, whose own flag is left
        // out of the question. Component::isShowing() would not do here: it also needs a native
        // window, which these tests do not open.
        for (auto* c = &partOf (*editor, part); c != editor.get(); c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    }

    qrwui::VuMeter& needle() { return child<qrwui::VuMeter> (grMeterPart); }
    qrwui::LevelBar& inBar() { return child<qrwui::LevelBar> (inMeterPart); }
    qrwui::LevelBar& outBar() { return child<qrwui::LevelBar> (outMeterPart); }
    qrwui::PresetDisplay& display() { return child<qrwui::PresetDisplay> (presetDisplayPart); }

    // Reads the text the widget holds, not the processor's preset name. The two can differ: after
    // an edit and a tick the display reads "Mine *" while the preset is still "Mine".
    juce::String displayedName() { return display().presetName; }

    /** The processor's state restored into `reopened`, as a host reopens a project, and a new
        editor of it. */
    std::unique_ptr<Editor> reopenIn (Processor& reopened)
    {
        // The state goes in before the editor is created, so the new editor has to build itself
        // from restored values and gets no chance to follow a later change. The returned editor
        // works on `reopened`, so the caller must declare that processor first and let it outlive
        // the editor.
        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        reopened.setStateInformation (saved.getData(), (int) saved.getSize());
        return std::unique_ptr<Editor> { dynamic_cast<Editor*> (reopened.createEditor()) };
    }

    // The declaration order matters. The editor is created from the processor, and since members
    // are destroyed in reverse, the editor goes first and does not outlive the processor it refers
    // to.
    Processor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
};

//==============================================================================
struct LayoutCase
{
    Part part;
    juce::Rectangle<int> bounds;

    // Gives SCOPED_TRACE and failed expectations a readable case: the threshold's entry prints as
    // "part 8", its position in the Part enum.
    friend std::ostream& operator<< (std::ostream& os, const LayoutCase& c) { return os << "part " << (int) c.part; }
};

/** Every child's bounds at 100 %, the design. */
const LayoutCase designLayout[] = {
    { presetDisplayPart, { 570, 22, 300, 30 } },
    { grMeterPart, { 38, 94, 236, 170 } },
    { inMeterPart, { 282, 94, 26, 170 } },
    { outMeterPart, { 314, 94, 26, 170 } },
    { colourPart, { 38, 278, 302, 46 } },
    { autoGainPart, { 114, 334, 150, 46 } },
    { externalKeyPart, { 38, 334, 70, 46 } },
    { listenPart, { 270, 334, 70, 46 } },
    { thresholdPart, { 386, 90, 112, 176 } },
    { ratioPart, { 506, 90, 112, 176 } },
    { attackPart, { 626, 90, 112, 176 } },
    { releasePart, { 746, 90, 112, 176 } },
    { kneePart, { 390, 280, 80, 136 } },
    { makeupPart, { 486, 280, 80, 136 } },
    { mixPart, { 582, 280, 80, 136 } },
    { sidechainPart, { 678, 280, 80, 136 } },
    { outputPart, { 774, 280, 80, 136 } },
    { footerPart, { 356, 432, 520, 24 } },
    { gripPart, { 882, 452, 18, 18 } },
    { slotAPart, { 446, 24, 28, 26 } },
    { slotBPart, { 478, 24, 28, 26 } },
    { copySlotPart, { 512, 24, 50, 26 } },
    { graphButtonPart, { 374, 24, 64, 26 } },
    { expertButtonPart, { 300, 24, 66, 26 } },
};

/** The expert drawer's controls at 100 %, the drawer open below the panels. */
const LayoutCase expertLayout[] = {
    { channelsPart, { 64, 477, 200, 46 } },
    { linkPart, { 310, 442, 100, 116 } },
    { detectorPart, { 490, 477, 140, 46 } },
    { lookaheadPart, { 736, 442, 100, 116 } },
};

TEST_F (EditorTest, OpensAt100PercentWithEveryChildAtItsDesignBounds)
{
    // An assertion and not an expectation, because everything after it dereferences the editor.
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 470));
    EXPECT_EQ (editor->getNumChildComponents(), 8) << "five panels, the link, the grip and the dialog";
    EXPECT_TRUE (editor->isResizable()) << "by the host too";
    EXPECT_EQ (editor->getScale(), 1.0f);

    // The tables hold window coordinates, so a part matches only if both its panel's place and its
    // place within the panel are right. The threshold knob at x 386, for example, lies 16 pixels
    // into the controls panel that starts at 370.
    for (const auto& c : designLayout)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (boundsOf (c.part), c.bounds);
        EXPECT_TRUE (isShownInWindow (c.part));
    }

    EXPECT_EQ (editor->getHeader().getBounds(), juce::Rectangle<int> (0, 0, 900, 80));
    EXPECT_EQ (editor->getMeters().getBounds(), juce::Rectangle<int> (24, 80, 330, 346));
    EXPECT_EQ (editor->getControls().getBounds(), juce::Rectangle<int> (370, 80, 506, 346));
    // The hint area is given relative to the meters panel; adding the panel's position (24, 80)
    // brings it into window coordinates, so (40, 380) here means (16, 300) inside the panel.
    EXPECT_EQ (editor->getMeters().getHintArea() + editor->getMeters().getPosition(), juce::Rectangle<int> (40, 380, 298, 30));
    EXPECT_FALSE (editor->getGraph().isVisible()) << "the drawer is closed";
    EXPECT_FALSE (editor->getExpert().isVisible()) << "the drawer is closed";

    for (const auto& c : expertLayout)
        EXPECT_FALSE (isShownInWindow (c.part)) << c;
}

TEST_F (EditorTest, ChildrenAreConfiguredAsTheWindowShowsThem)
{
    EXPECT_EQ (needle().caption, "GAIN REDUCTION");
    EXPECT_EQ (needle().minDb, -20.0f);
    EXPECT_EQ (needle().maxDb, 0.0f);
    EXPECT_EQ (needle().ticks, (std::vector<float> { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }));
    EXPECT_TRUE (needle().gainReductionMode);
    EXPECT_EQ (inBar().caption, "IN");
    EXPECT_EQ (outBar().caption, "OUT");

    auto& link = child<juce::HyperlinkButton> (footerPart);
    EXPECT_EQ (link.getButtonText(), "Need EQ, multiband and a limiter too?  QRW Finisher  >");
    // The expected address is put together from the build's manufacturer website setting, so it
    // follows that setting. toString (false) leaves out any query parameters. The check on the
    // next line additionally holds the setting itself to an https address.
    EXPECT_EQ (link.getURL().toString (false), juce::String (JucePlugin_ManufacturerWebsite) + "/plugins/qrw-finisher/");
    EXPECT_TRUE (link.getURL().toString (false).startsWith ("https://"));
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), qrwui::Palette::accent);
}

TEST_F (EditorTest, TheSideChainTogglesFollowTheirParametersAndListenLightsRed)
{
    // Both toggles are Switch widgets too, but with one button each, so buttons[0] is the whole
    // control.
    auto& external = child<qrwui::Switch> (externalKeyPart);
    auto& listen = child<qrwui::Switch> (listenPart);
    EXPECT_EQ (external.paramId, "cp_sc_external");
    EXPECT_EQ (listen.paramId, "cp_sc_listen");
    EXPECT_EQ (external.buttons[0]->getButtonText(), "EXT KEY");
    EXPECT_EQ (listen.buttons[0]->getButtonText(), "LISTEN");

    // Counts the pixels of a lit outline's colour inside a toggle.
    const auto pixelsNear = [this] (Part which, juce::Colour colour)
    {
        // The snapshot is taken of the whole editor, clipped to the toggle and at scale 1, so one
        // image pixel stands for one window pixel and the panel behind the toggle is included in
        // what is counted.
        const auto image = editor->createComponentSnapshot (boundsOf (which), true, 1.0f);
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel counts when its red, green and blue distances add up to less than 40,
                // which lets slightly blended edge pixels through: 10 off in each channel gives 30
                // and counts, 15 off gives 45 and does not. The sum is compared before the
                // conditional picks 1 or 0, so at most 1 is added per pixel.
                count += std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen())
                               + std::abs (p.getBlue() - colour.getBlue()) < 40 ? 1 : 0;
            }

        return count;
    };

    // Fewer than 10 matching pixels is read as unlit and more than 30 as lit. The gap between the
    // two limits keeps a few blended pixels from deciding the result.
    EXPECT_LT (pixelsNear (listenPart, qrwui::Palette::red), 10) << "off: not lit";

    for (auto* id : { "cp_sc_external", "cp_sc_listen" })
        test::setParameter (processor, id, 1.0f);

    // Setting the parameters does not light the buttons by itself; the tick copies the values to
    // the widgets, and the pixel counts below depend on that having happened.
    editor->timerCallback();
    EXPECT_TRUE (external.buttons[0]->getToggleState());
    EXPECT_TRUE (listen.buttons[0]->getToggleState());
    EXPECT_GT (pixelsNear (listenPart, qrwui::Palette::red), 30) << "LISTEN lights red";
    EXPECT_LT (pixelsNear (listenPart, qrwui::Palette::accent), 10) << "not amber";
    EXPECT_GT (pixelsNear (externalKeyPart, qrwui::Palette::accent), 30) << "EXT KEY lights amber";
}

TEST_F (EditorTest, AutomationFromTheAudioThreadReachesEveryControlOnTheNextTickAndPostsNothing)
{
    // Every control's parameter to the top of its range, from another thread, as a host's
    // automation arrives; the expert drawer is closed and its controls follow all the same.
    std::thread host ([this]
    {
        // 1.0 is the normalised top of the range for every parameter, whatever its unit, so no
        // table of maxima is needed.
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (1.0f);
    });
    // The thread is joined before anything is checked, so all parameter changes are complete and
    // the test has no race of its own with the editor.
    host.join();

    // What "top" means depends on the widget: a knob's slider stands at its maximum, a switch has
    // its last button on. For a toggle with a single button the last button is the first one as
    // well. The cast to a Switch reference throws if a control is neither kind.
    const auto showsTop = [this] (Part part)
    {
        auto& control = partOf (*editor, part);

        if (auto* knob = dynamic_cast<qrwui::Knob*> (&control))
            return juce::approximatelyEqual (knob->slider.getValue(), knob->slider.getMaximum());

        auto& toggles = dynamic_cast<qrwui::Switch&> (control);
        return toggles.buttons.getLast()->getToggleState();
    };

    // If the changes from the other thread had posted messages, they would be delivered here and
    // the controls would move already. The sample checked next must still show the old values,
    // which proves that the tick and not the queue brings them over.
    dispatchPendingMessages();

    for (auto part : { colourPart, thresholdPart, outputPart, lookaheadPart, channelsPart })
        EXPECT_FALSE (showsTop (part)) << (int) part << ": no message may bring it";

    editor->timerCallback();

    // Runs over the enum's contiguous block of controls, including the four in the closed expert
    // drawer, so a control added to that block is covered without changing this test.
    for (int part = colourPart; part <= lookaheadPart; ++part)
        EXPECT_TRUE (showsTop ((Part) part)) << part;
}

TEST_F (EditorTest, PaintsTheLogoInTheHeader)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), false);
    int logoPixels = 0;

    // Only pixels of exactly the logo's opaque colour count; blended edge pixels do not. The box
    // is 96 by 47 pixels, 4512 in all, so more than 200 matches shows that a logo was drawn
    // without tying the test to its exact shape.
    for (int y = 14; y < 61; ++y)
        for (int x = 26; x < 122; ++x)
            if (image.getPixelAt (x, y) == juce::Colour (0xfff4f1ea))
                ++logoPixels;

    EXPECT_GT (logoPixels, 200);
}

//==============================================================================
/** A size for the editor at `scale` of its design. */
juce::Rectangle<int> sizeAt (double scale)
{
    // sizeFor() returns a point whose x is the width and y the height. The rectangle starts at the
    // origin, where an editor without a parent sits, so it can be compared directly with
    // getBounds(). A scale of 1.5 gives 1350 by 705.
    const auto size = EditorScale::sizeFor (scale);
    return { size.x, size.y };
}

// Runs the layout checks once per scale; GetParam() is the factor applied to the 900 by 470
// design.
class EditorScaleTest : public EditorTest,
                        public testing::WithParamInterface<double>
{
};

TEST_P (EditorScaleTest, EveryChildIsItsDesignBoundsTimesTheScale)
{
    const auto scale = GetParam();
    editor->setBoundsConstrained (sizeAt (scale));
    // Stops the test if the constrainer changed the size, since each later expectation assumes
    // exactly this scale.
    ASSERT_EQ (editor->getBounds(), sizeAt (scale));
    EXPECT_FLOAT_EQ (editor->getScale(), (float) scale);

    for (const auto& c : designLayout)
    {
        SCOPED_TRACE (c);
        // The edges are compared instead of the widths, each with a pixel of tolerance, because
        // scaled edges rarely fall on whole pixels. At 0.75 the threshold knob's left edge comes
        // to 386 * 0.75 = 289.5 and its right edge to 498 * 0.75 = 373.5, and either may be
        // rounded up or down.
        const auto expected = c.bounds.toDouble() * scale;
        const auto actual = boundsOf (c.part).toDouble();

        EXPECT_NEAR (actual.getX(), expected.getX(), 1.0);
        EXPECT_NEAR (actual.getY(), expected.getY(), 1.0);
        EXPECT_NEAR (actual.getRight(), expected.getRight(), 1.0);
        EXPECT_NEAR (actual.getBottom(), expected.getBottom(), 1.0);
    }

    // Inside the widgets too: the knob's value box and the selector's buttons.
    auto& threshold = child<qrwui::Knob> (thresholdPart);
    // Half a pixel of tolerance allows rounding either way and no more: at 0.75 the value box
    // should be 67.5 pixels wide, so 67 and 68 both pass.
    EXPECT_NEAR (threshold.slider.getTextBoxWidth(), 90.0 * scale, 0.5);
    EXPECT_NEAR (threshold.slider.getTextBoxHeight(), 18.0 * scale, 0.5);
    EXPECT_NEAR (child<qrwui::Switch> (colourPart).buttons[0]->getHeight(), 26.0 * scale, 0.5);
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorScaleTest, testing::Values (0.75, 1.0, 1.5, 2.0));

struct SizeRequest
{
    // One resize request: what is asked for and what the editor ends up with. The name is what a
    // failure prints.
    const char* name;
    juce::Rectangle<int> requested;
    juce::Rectangle<int> expected;

    friend std::ostream& operator<< (std::ostream& os, const SizeRequest& r) { return os << r.name; }
};

// The expected sizes follow from 900:470. When the request is wider than that, the width holds:
// 1350 by 500 becomes 1350 * 470 / 900 = 705 high. When it is taller, the height holds: 1000 by
// 800 becomes 800 * 900 / 470 = 1531.9, so 1532 wide. The limits apply as well, so 5000 by 100
// ends at the largest size, 1800 by 940, and not at something 5000 wide.
TEST_F (EditorTest, ResizeRequestsKeepTheAspectRatioAndTheLimits)
{
    // What a host's or the grip's request comes to: through the editor's constrainer, as the
    // formats' clients and the grip apply it.
    const SizeRequest requests[] = {
        { "150 %", { 1350, 705 }, { 1350, 705 } },
        { "200 %", { 1800, 940 }, { 1800, 940 } },
        { "75 %", { 675, 352 }, { 675, 352 } },
        { "odd size in the aspect", { 1000, 522 }, { 1000, 522 } },
        { "too wide: the width holds", { 1350, 500 }, { 1350, 705 } },
        { "too tall: the height holds", { 1000, 800 }, { 1532, 800 } },
        { "larger than 200 %", { 2700, 1410 }, { 1800, 940 } },
        { "smaller than 75 %", { 300, 157 }, { 675, 352 } },
        { "far too wide and short", { 5000, 100 }, { 1800, 940 } },
    };

    for (const auto& r : requests)
    {
        SCOPED_TRACE (r);
        // Plain setBounds() bypasses the constrainer. The reset is needed because what a
        // constrained request comes to can depend on the bounds it starts from, so without it a
        // case could change its result with its position in the table.
        editor->setBounds (sizeAt (1.0)); // every request starts from 100 %
        editor->setBoundsConstrained (r.requested);
        EXPECT_EQ (editor->getBounds(), r.expected);
        // The tolerance covers whole-pixel heights. The smallest size is the worst case: 675 / 352
        // is about 1.9176 against 1.9149 for the design, a difference of just under 0.003.
        EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 900.0 / 470.0, 0.003) << "the aspect ratio holds";
    }
}

TEST_F (EditorTest, TheGripResizesTheWindowWithinTheSameLimits)
{
    auto& grip = partOf (*editor, gripPart);
    const auto& source = juce::Desktop::getInstance().getMainMouseSource();
    // The middle of the 18 by 18 pixel grip, in the grip's own coordinates.
    const juce::Point<float> start (9.0f, 9.0f);
    const auto now = juce::Time::getCurrentTime();
    const auto at = [&] (juce::Point<float> position)
    {
        // A hand-made left-button event, with the grip as both the receiving and the originating
        // component. The press position and time are the same in every event, so the grip sees one
        // continuous drag that began at `start`.
        return juce::MouseEvent (source, position, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &grip, &grip, now, start, now, 1, false);
    };

    grip.mouseDown (at (start));
    // Drags 450 pixels right but only 100 down, which asks for 1350 by 570. That is wider than the
    // design's shape, so the width holds and the height follows to 705, which is 150 %.
    grip.mouseDrag (at (start + juce::Point<float> (450.0f, 100.0f)));
    grip.mouseUp (at (start + juce::Point<float> (450.0f, 100.0f)));

    EXPECT_EQ (editor->getBounds(), sizeAt (1.5));
    // The design place (882, 452) and the size 18 multiplied by 1.5. The far corner is 1323 + 27 =
    // 1350 and 678 + 27 = 705, exactly the window's corner.
    EXPECT_EQ (grip.getBounds(), juce::Rectangle<int> (1323, 678, 27, 27)) << "the grip stays in the corner, scaled";
}

TEST_F (EditorTest, AWindowOfAnotherShapeShowsTheWholeDesignAndFillsEveryPixel)
{
    // A host may force a size without asking: the design fits the smaller dimension.
    editor->setSize (1200, 500);
    // The width alone would allow 1200 / 900 = 1.33, but the height allows only 500 / 470 = 1.064,
    // and the smaller factor wins so that nothing is cut off. The design is then about 957 pixels
    // wide in a window of 1200.
    EXPECT_NEAR (editor->getScale(), 500.0f / 470.0f, 1.0e-6f);

    for (auto* child : editor->getChildren())
        EXPECT_TRUE (editor->getLocalBounds().contains (child->getBounds())) << child->getName();

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The last column, half way down, lies in the width that the scaled design does not need. A
    // snapshot starts out cleared, so a strip the editor left unpainted would show up here as
    // transparent or black.
    EXPECT_EQ (image.getPixelAt (1199, 250).getAlpha(), 255);
    EXPECT_NE (image.getPixelAt (1199, 250), juce::Colours::black) << "the panel reaches the right edge";
}

TEST_F (EditorTest, TheHostsContentScaleMultipliesWithTheUsersSize)
{
    editor->setBoundsConstrained (sizeAt (1.5));
    juce::Component hostWindow;
    hostWindow.addAndMakeVisible (*editor);

    // JUCE applies the host's factor as a transform, which getBounds() does not include. That is
    // why the editor still reports 1350 by 705 while its area in the parent is 2700 by 1410, the
    // 1.5 of the user times the 2.0 of the host.
    editor->setScaleFactor (2.0f);

    EXPECT_EQ (editor->getBounds(), sizeAt (1.5)) << "the editor's own size is the user's";
    EXPECT_EQ (hostWindow.getLocalArea (editor.get(), editor->getLocalBounds()), sizeAt (3.0));
    EXPECT_EQ (EditorScale::read (processor.apvts.state), 1.5) << "the host's scale is not kept as the user's";

    hostWindow.removeChildComponent (editor.get());
}

//==============================================================================
TEST_F (EditorTest, SizeSurvivesReopeningAndAStateRoundTrip)
{
    editor->setBoundsConstrained (sizeAt (1.5));
    // The editor is destroyed before the next one is created, so the size can only come back from
    // what was kept in the processor's state.
    editor.reset();

    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_EQ (editor->getBounds(), sizeAt (1.5)) << "reopened";

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // Declared before its editor, so that the editor is destroyed first when the test ends.
    Processor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    std::unique_ptr<juce::AudioProcessorEditor> restoredEditor (restored.createEditor());
    EXPECT_EQ (restoredEditor->getBounds(), sizeAt (1.5)) << "restored from the host's project";
}

TEST_F (EditorTest, SizeIsNeitherAParameterNorPartOfPresets)
{
    // Normalised values from before the resize, compared exactly afterwards: even a tiny change
    // would show that resizing touches something a host could automate.
    juce::Array<float> before;

    for (auto* parameter : processor.getParameters())
        before.add (parameter->getValue());

    const auto presetBefore = processor.getCurrentPresetName();
    editor->setBoundsConstrained (sizeAt (2.0));

    for (int i = 0; i < processor.getParameters().size(); ++i)
        EXPECT_EQ (processor.getParameters()[i]->getValue(), before[i]) << processor.getParameters()[i]->getName (30);

    EXPECT_EQ (processor.getCurrentPresetName(), presetBefore);

    // Applying a preset replaces the sound settings, but must neither overwrite the stored scale
    // nor resize the open window; the two checks below look at each separately.
    processor.applyPreset (5);
    EXPECT_EQ (EditorScale::read (processor.apvts.state), 2.0) << "a preset keeps the size";
    EXPECT_EQ (editor->getBounds(), sizeAt (2.0));
}

TEST_F (EditorTest, OpeningTheEditorLeavesTheStateAsItWas)
{
    editor.reset();
    // Taken with no editor open. copyState() first writes pending parameter values into the tree,
    // so a difference in the text afterwards comes from opening the editor and not from a value
    // that had yet to be written.
    const auto before = processor.apvts.copyState().toXmlString();

    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));

    EXPECT_EQ (processor.apvts.copyState().toXmlString(), before);
}

struct StoredScale
{
    const char* name;
    const char* attribute; // nullptr: no attribute at all
    juce::Rectangle<int> opensAt;

    friend std::ostream& operator<< (std::ostream& os, const StoredScale& s) { return os << s.name; }
};

// The cases that open at their own size hold one complete number from 0.75 to 2, limits included,
// with surrounding spaces allowed. Anything else opens at 100 % and is not clamped to the nearest
// limit: 2.5 gives 1.0, not 2.0.
TEST (EditorRestoredSize, OldAndCorruptedValuesOpenAt100Percent)
{
    const StoredScale cases[] = {
        { "saved before the editor could be resized", nullptr, sizeAt (1.0) },
        { "150 %", R"(editorScale="1.5")", sizeAt (1.5) },
        { "75 %", R"(editorScale="0.75")", sizeAt (0.75) },
        { "200 %", R"(editorScale="2")", sizeAt (2.0) },
        { "written with an exponent", R"(editorScale="1.25e0")", sizeAt (1.25) },
        { "padded", R"(editorScale=" 1.5 ")", sizeAt (1.5) },
        { "first of two wins", R"(editorScale="1.5" editorScale="abc")", sizeAt (1.5) },
        { "not a number", R"(editorScale="big")", sizeAt (1.0) },
        { "number and text", R"(editorScale="1.5x")", sizeAt (1.0) },
        { "two numbers", R"(editorScale="1.5 2")", sizeAt (1.0) },
        { "empty", R"(editorScale="")", sizeAt (1.0) },
        { "comma decimal", R"(editorScale="1,5")", sizeAt (1.0) },
        { "below 75 %", R"(editorScale="0.5")", sizeAt (1.0) },
        { "above 200 %", R"(editorScale="2.5")", sizeAt (1.0) },
        { "negative", R"(editorScale="-1.5")", sizeAt (1.0) },
        { "infinite", R"(editorScale="inf")", sizeAt (1.0) },
        { "not a number (nan)", R"(editorScale="nan")", sizeAt (1.0) },
        { "huge", R"(editorScale="1e308")", sizeAt (1.0) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c);
        // The text is joined by hand because one case carries the same attribute twice, which an
        // XmlElement could not produce: setting an attribute again replaces its value.
        const auto text = juce::String ("<QRWCompressor ") + (c.attribute != nullptr ? c.attribute : "")
                        + R"( preset="Init"><PARAM id="cp_ratio" value="4"/></QRWCompressor>)";

        // The host hands back the block as the framework stores it.
        juce::MemoryBlock block;
        const auto utf8 = text.toStdString();
        // Rebuilds the block JUCE stores XML state in: a four-byte marker, a four-byte length,
        // then the text. The length counts the terminating zero, which c_str() supplies. The
        // number is copied in the machine's own byte order, and JUCE reads it as little-endian.
        const auto length = (juce::uint32) utf8.size() + 1;
        block.append ("VC2!", 4);
        block.append (&length, 4);
        block.append (utf8.c_str(), length);

        Processor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        // Most bad values are expected to open at 100 %, which is also what a block that failed to
        // load would give. This check ends the test if the state was not taken in. It relies on
        // the ratio being the second parameter.
        ASSERT_EQ (processor.getParameters()[1]->getCurrentValueAsText(), "4.0:1") << "the state was read";

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_EQ (editor->getBounds(), c.opensAt);
    }
}

TEST_F (EditorTest, AnOpenEditorTakesUpARestoredSize)
{
    Processor other;
    std::unique_ptr<juce::AudioProcessorEditor> otherEditor (other.createEditor());
    // Resizing this second editor is what puts 1.25 into its processor's state, which is then
    // handed to the first processor while that one's editor is open.
    otherEditor->setBoundsConstrained (sizeAt (1.25));
    juce::MemoryBlock state;
    other.getStateInformation (state);

    processor.setStateInformation (state.getData(), (int) state.getSize());
    // Without this the open editor would still have its old size, because the restored one is
    // taken up by a queued message and not inside setStateInformation().
    dispatchPendingMessages(); // hosts restore on threads of their own: it comes on the message thread

    EXPECT_EQ (editor->getBounds(), otherEditor->getBounds());
    // Guards the comparison above: two editors that had both stayed at 100 % would be equal as
    // well.
    EXPECT_NE (editor->getBounds(), sizeAt (1.0));
}

//==============================================================================
/** Records what the editor is asked to repaint: every repaint inside it arrives here. */
struct RepaintRecorder : public juce::CachedComponentImage
{
    // Installed as the editor's cached image, this sees each repaint request in the editor's
    // coordinates before it goes further. It paints nothing itself; the tests draw with
    // createComponentSnapshot(), which does not go through the cached image. The list it fills
    // belongs to the caller and must outlive it.
    explicit RepaintRecorder (juce::RectangleList<int>& areasToFill) : areas (areasToFill) {}

    void paint (juce::Graphics&) override {}
    // A request for everything comes without a rectangle, so a square of 1048576 pixels a side is
    // recorded in its place. That is far larger than any editor here, so it fails each check for a
    // small area instead of passing unnoticed. Returning true lets the request continue on its
    // normal way.
    bool invalidateAll() override { areas.add ({ 0, 0, 1 << 20, 1 << 20 }); return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (area); return true; }
    void releaseResources() override {}

    juce::RectangleList<int>& areas;
};

/** The largest difference of any channel of any pixel between two pictures of one size. */
int largestChannelDifference (const juce::Image& a, const juce::Image& b)
{
    // Alpha is not compared. The loops take their size from `a`, so both pictures must be equally
    // large; an empty picture gives 0.
    int largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()) });
        }

    return largest;
}

// Records what each timer tick asks to repaint, once per scale given by GetParam().
class EditorRepaintTest : public EditorTest,
                          public testing::WithParamInterface<double>
{
protected:
    void SetUp() override
    {
        // The order counts. The size is set first so that its own repaints are over, and the
        // editor is made visible because JUCE drops repaint requests of an invisible component.
        // The first full paint comes before the recorder is attached, so that the recorder starts
        // with an editor that has already been shown.
        editor->setBoundsConstrained (sizeAt (GetParam()));
        editor->setVisible (true);
        editor->createComponentSnapshot (editor->getLocalBounds()); // the first paint, as a window shows it
        // The editor takes ownership of the recorder and deletes it when another image, or null,
        // is set.
        editor->setCachedComponentImage (new RepaintRecorder (repainted));
    }

    // The recorder refers to `repainted`, a member of this derived class, which is destroyed
    // before the base class's editor. Detaching it here keeps the editor from holding a recorder
    // whose list is gone.
    void TearDown() override { editor->setCachedComponentImage (nullptr); }

    /** One tick, and the paint that the window then gives what it asked to repaint; returns one
        rectangle around all of that. */
    juce::Rectangle<int> tick()
    {
        // Cleared first, so the list holds the requests of this tick alone and tests can still go
        // through it after the call. When nothing was asked for, the returned rectangle is empty.
        repainted.clear();
        editor->timerCallback();

        for (const auto& area : repainted)
            editor->createComponentSnapshot (area);

        return repainted.getBounds();
    }

    juce::RectangleList<int> repainted;
};

TEST_P (EditorRepaintTest, AtRestATickRepaintsNothing)
{
    for (int i = 0; i < 30; ++i)
        EXPECT_TRUE (tick().isEmpty()) << "tick " << i;
}

TEST_P (EditorRepaintTest, AMovingNeedleRepaintsOnlyAroundItsOldAndNewPlaces)
{
    // The window's picture as the screen keeps it: painted whole once, then, tick by tick, only
    // where a repaint was asked.
    auto screen = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    // The area a needle movement may touch; in window coordinates, like the recorded requests.
    const auto meter = boundsOf (grMeterPart);
    int smallerThanTheMeter = 0;

    for (const auto gainReductionDb : { -6.0f, -14.0f, -1.0f })
    {
        // The three targets make the needle swing down, further down and back up, so that it
        // leaves old positions behind on both sides.
        processor.gainReductionDb = gainReductionDb;

        for (int i = 0; i < 12; ++i)
        {
            const auto area = tick();
            EXPECT_TRUE (area.isEmpty() || meter.contains (area)) << area.toString();
            // Counts the ticks that repainted something, but less than half the meter's area. At
            // 100 % the meter is 236 by 170 = 40120 pixels, so the rectangle around the requests
            // has to stay below 20060. Ticks without a repaint do not count.
            smallerThanTheMeter += ! area.isEmpty() && area.getWidth() * area.getHeight() < meter.getWidth() * meter.getHeight() / 2 ? 1 : 0;

            // Plays the part of the screen: only the requested pieces are drawn over the kept
            // picture, each at its own place. A pixel that changed without being requested keeps
            // its old colour here and shows up in the comparison with a full paint after the
            // loops.
            juce::Graphics g (screen);

            for (const auto& part : repainted)
                g.drawImageAt (editor->createComponentSnapshot (part, true, 1.0f), part.getX(), part.getY());
        }
    }

    // The loops run 36 ticks, three targets of twelve each, so this asks for small repaints on
    // more than 10 of them.
    EXPECT_GT (smallerThanTheMeter, 10) << "most moves repaint less than half the meter";
    // A gradient painted from another origin may round a level differently; an old needle left on
    // the face would differ by far more.
    EXPECT_LE (largestChannelDifference (screen, editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f)), 2)
        << "the screen shows what a whole repaint shows: no trace of an old needle";

    // The needle settles: once it moves less than a pixel, nothing is repainted.
    for (int i = 0; i < 200; ++i)
        tick();

    EXPECT_TRUE (tick().isEmpty());
}

TEST_P (EditorRepaintTest, ABarRepaintsOnlyWhenItsLitSegmentsChange)
{
    processor.inputLevelDb = -10.0f;
    // Equality with the meter's bounds says two things: the whole bar is repainted, and nothing
    // outside it is.
    EXPECT_EQ (tick(), boundsOf (inMeterPart));

    // -10 dB and the fall to -11.2 dB light the same segments; the peak hold stays on its segment.
    processor.inputLevelDb = -10.0f;
    EXPECT_TRUE (tick().isEmpty());

    // On this tick the input bar goes on falling, to about -12.4 dB, since no new input was
    // published. The expected area is the output meter alone, so that fall must not change the
    // input bar's lit segments either.
    processor.outputLevelDb = -3.0f;
    EXPECT_EQ (tick(), boundsOf (outMeterPart));
}

INSTANTIATE_TEST_SUITE_P (Sizes, EditorRepaintTest, testing::Values (1.0, 2.0));

TEST_F (EditorTest, AtRestTheMetersAreWatchedMoreSlowlyUntilAudioArrives)
{
    EXPECT_EQ (editor->getTimerInterval(), Editor::tickMs);

    // One tick that finds no new level, no moving needle and no changed parameter is enough to go
    // over to the slower interval.
    editor->timerCallback();
    EXPECT_EQ (editor->getTimerInterval(), Editor::restingTickMs) << "nothing published, nothing moving";

    struct Wake
    {
        const char* name;
        // Does to the processor what the audio thread or a host would do; each entry is one reason
        // to return to the fast interval. The levels are faint on purpose, down to 0.01 dB of gain
        // reduction, since any sign of audio has to count.
        std::function<void (Processor&)> publish;
    };

    const Wake wakes[] = {
        { "input", [] (Processor& p) { p.inputLevelDb = -60.0f; } },
        { "output", [] (Processor& p) { p.outputLevelDb = -60.0f; } },
        { "gain reduction", [] (Processor& p) { p.gainReductionDb = -0.01f; } },
        { "a control's parameter", [] (Processor& p) { test::setParameter (p, "cp_threshold", -30.0f); } },
    };

    for (const auto& wake : wakes)
    {
        SCOPED_TRACE (wake.name);
        // The editor is at its resting interval here, after the first check or after the loop of
        // the previous case, so the faster interval below can only come from this change.
        wake.publish (processor);
        editor->timerCallback();
        EXPECT_EQ (editor->getTimerInterval(), Editor::tickMs) << "the first tick that sees audio";

        // Back at rest once the bars have fallen and the needle has settled.
        processor.gainReductionDb = 0.0f;

        // Each case has to end at rest, or the next would prove nothing. A bar at -60 dB falls 1.2
        // dB a tick and reaches -120 dB after 50 ticks, while its peak mark, at 0.25 dB a tick,
        // needs 240, so 300 leaves room. The expectation inside fails only if the 300th tick is
        // reached.
        for (int tick = 0; tick < 300 && editor->getTimerInterval() != Editor::restingTickMs; ++tick)
        {
            editor->timerCallback();
            EXPECT_TRUE (tick < 299) << "never came to rest";
        }
    }
}

TEST_F (EditorTest, MetersAndKnobsAreOpaqueSoTheirRepaintsStopAtThem)
{
    // JUCE has to paint what lies behind a component that is not opaque, so one such meter or knob
    // would draw the panel below into each of its repaints.
    EXPECT_TRUE (editor->isOpaque());
    EXPECT_TRUE (needle().isOpaque());
    EXPECT_TRUE (inBar().isOpaque());
    EXPECT_TRUE (outBar().isOpaque());

    // For the knobs it is the slider inside that must be opaque, as that is the part that moves.
    for (auto knob : { thresholdPart, ratioPart, attackPart, releasePart, kneePart, makeupPart, mixPart, sidechainPart, outputPart })
        EXPECT_TRUE (child<qrwui::Knob> (knob).slider.isOpaque()) << (int) knob;
}

//==============================================================================
/** Switches the static layer off for as long as it lives: everything is painted directly. */
struct DirectDrawing
{
    // The switch is static and therefore applies to every editor in the process. The destructor
    // turns caching on again whatever it was before, so two of these must not be nested: the end
    // of the inner one would end the outer one's effect.
    DirectDrawing() { qrwui::StaticLayer::setCachingEnabled (false); }
    ~DirectDrawing() { qrwui::StaticLayer::setCachingEnabled (true); }
};

using qrw::test::firstDifference;

// Compares the cached drawing with direct drawing, pixel by pixel. The parameter is a window size
// and not a scale, so that shapes outside the design's aspect can be included.
class EditorPixelsTest : public EditorTest,
                         public testing::WithParamInterface<juce::Rectangle<int>>
{
protected:
    juce::Image render() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    juce::Image renderDirectly()
    {
        // The object lives until the returned image has been rendered, so caching is off for
        // exactly this one picture, and on again even if render() throws.
        const DirectDrawing direct;
        return render();
    }

    void expectSameAsDirect (const char* when)
    {
        // Both pictures are taken one after the other without a tick in between, so needle, bars
        // and knobs stand still and only the way of drawing differs.
        const auto cached = render();
        const auto direct = renderDirectly();
        EXPECT_EQ (cached.getBounds(), editor->getLocalBounds()) << when;
        EXPECT_TRUE (cached.getBounds() == direct.getBounds() && firstDifference (cached, direct) == "identical")
            << when << ": " << firstDifference (cached, direct);
    }
};

TEST_P (EditorPixelsTest, TheStaticLayerShowsExactlyWhatDrawingDirectlyShows)
{
    // setSize() does not go through the constrainer, so the sizes with an odd scale or another
    // shape arrive unchanged.
    editor->setSize (GetParam().getWidth(), GetParam().getHeight());
    expectSameAsDirect ("at rest");

    // Moving parts over the layer: needle, bars and a knob's pointer.
    processor.gainReductionDb = -8.0f;
    processor.inputLevelDb = -4.0f;
    processor.outputLevelDb = -9.0f;
    setParameter (processor, "cp_ratio", 12.0f);

    // Five ticks leave the needle in the middle of its swing, so the moving parts are compared at
    // positions other than their resting places.
    for (int i = 0; i < 5; ++i)
        editor->timerCallback();

    expectSameAsDirect ("moving");

    // A size that was shown before: nothing of another size is left in the layer.
    editor->setSize (675, 352);
    // The picture is thrown away; painting it makes the layer take on the other size, so that
    // going back tests whether the layer is rebuilt properly.
    render();
    editor->setSize (GetParam().getWidth(), GetParam().getHeight());
    expectSameAsDirect ("after another size");
}

// The first four are the design's shape at the smallest, normal, middle and largest scale. The
// last two cannot be reached by the grip's exact steps: one gives a fractional scale, the other
// leaves room beside the design.
INSTANTIATE_TEST_SUITE_P (Sizes, EditorPixelsTest, testing::Values (sizeAt (0.75), sizeAt (1.0), sizeAt (1.5), sizeAt (2.0),
                                                                    juce::Rectangle<int> (1001, 523), // an odd scale
                                                                    juce::Rectangle<int> (1200, 500))); // another shape

//==============================================================================
TEST_F (EditorTest, NeedleSwingsTowardTheGainReductionAndOvershoots)
{
    // Set once and left alone: the editor reads this value without resetting it, so the target
    // stays at -6 dB for the whole test.
    processor.gainReductionDb = -6.0f;

    // The positions after ticks 1 to 4. The needle has momentum: it passes the target on the third
    // tick (-6.758) and is still travelling away on the fourth (-7.502). A change to the tick
    // length or the needle's motion changes these numbers.
    const float expected[] = { -2.247f, -4.889f, -6.758f, -7.502f };

    for (auto position : expected)
    {
        editor->timerCallback();
        EXPECT_NEAR (needle().needleDb, position, 0.001f);
    }

    // Four more ticks, up to the eighth, by which the needle has swung back past the target to
    // -5.760 dB, so it overshoots on both sides before it settles.
    for (int tick = 5; tick <= 8; ++tick)
        editor->timerCallback();

    EXPECT_NEAR (needle().needleDb, -5.760f, 0.001f);
    EXPECT_GT (needle().needleDb, -6.0f);

    for (int tick = 0; tick < 90; ++tick)
        editor->timerCallback();

    EXPECT_NEAR (needle().needleDb, -6.0f, 0.01f);
    // The gain reduction stays readable for others after the editor has used it, unlike the input
    // and output levels, which are set back to -120 dB when read.
    EXPECT_EQ (processor.gainReductionDb.load(), -6.0f) << "the editor never consumes the gain reduction";
}

TEST_F (EditorTest, NeedleStaysWithinTheScaleLimitsWhileOvershooting)
{
    auto lowest = 0.0f, highest = 0.0f;

    // Both targets lie outside the scale of -20 to 0 dB, one on each side, so the needle is driven
    // against both stops.
    for (auto reduction : { -30.0f, 40.0f })
    {
        processor.gainReductionDb = reduction;

        for (int tick = 0; tick < 60; ++tick)
        {
            editor->timerCallback();
            lowest = std::min (lowest, needle().needleDb);
            highest = std::max (highest, needle().needleDb);
        }
    }

    // The needle may run 3 dB past the scale's low end and 2 dB past its high end. The comparison
    // is exact because the stops are fixed values that the needle has to reach and must not cross.
    EXPECT_EQ (lowest, -23.0f);
    EXPECT_EQ (highest, 2.0f);
}

TEST_F (EditorTest, BarsHoldASteadyPeakAndFallBackBetweenBlocks)
{
    constexpr auto peakDb = -10.0f;

    for (int tick = 0; tick < 6; ++tick)
    {
        // The same peak is published before each tick. A level lifts the bar only when it is above
        // what the bar shows: on even ticks -10 dB is, and the bar stands at -10. On odd ticks it
        // merely equals the bar, which falls by 1.2 to -11.2 dB while the peak mark falls by 0.25
        // to -10.25. So a steady tone stays within one step of its level.
        processor.inputLevelDb = peakDb;
        processor.outputLevelDb = peakDb - 3.0f;
        editor->timerCallback();

        const auto fallen = tick % 2 == 1;
        EXPECT_FLOAT_EQ (inBar().levelDb, fallen ? peakDb - 1.2f : peakDb) << "tick " << tick;
        EXPECT_FLOAT_EQ (inBar().peakDb, fallen ? peakDb - 0.25f : peakDb) << "tick " << tick;
        EXPECT_FLOAT_EQ (outBar().levelDb, fallen ? peakDb - 4.2f : peakDb - 3.0f) << "tick " << tick;
    }

    // Both feeds are back at -120 dB, which means that nothing was published since the editor last
    // read them.
    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -120.0f);
}

/** An edited processor whose audio thread publishes a level in the middle of the editor's tick:
    while the editor works out the modified mark, after it has read the levels. */
class PublishingMidTick final : public EditableProcessor
{
public:
    PublishingMidTick()
        : EditableProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                              .withOutput ("Output", juce::AudioChannelSet::stereo()),
                             createParameterLayout())
    {
    }

    // The level waiting to be published; -120 means that there is none. It is mutable because
    // isPresetModified(), which publishes it, is const.
    mutable float levelToPublish = -120.0f;

    bool isPresetModified() const override
    {
        // The exchange publishes the level once and clears the request in the same step. The test
        // reads the cleared value as proof that the editor made this call during its tick.
        if (levelToPublish > -120.0f)
            inputFeed->store (std::exchange (levelToPublish, -120.0f));

        return false;
    }

    // From here on the class has just enough of a body to be a complete processor with an editor:
    // preset, slot and state calls do nothing, and names and programs are fixed answers.
    void applyPreset (int) override {}
    void applyUserPreset (const Preset&, const juce::String&) override {}
    juce::String getCurrentPresetName() const override { return "Init"; }
    juce::String getCurrentPresetFile() const override { return {}; }
    void presetSavedAs (const juce::String&, const juce::String&) override {}
    void renameCurrentPreset (const juce::String&, const juce::String&) override {}
    Slot getActiveSlot() const override { return Slot::a; }
    void selectSlot (Slot) override {}
    void copyActiveSlotToOther() override {}
    // Output equals input, the straight line of a compressor that does nothing.
    float staticCurveOutputDb (float inputDb) const override { return inputDb; }

    const juce::String getName() const override { return "Publishing"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return new Editor (*this); }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

private:
    // Inside a const method the inherited atomic is const and cannot be stored to. A pointer taken
    // here, where the object is not const, keeps the write possible from isPresetModified().
    std::atomic<float>* const inputFeed = &inputLevelDb;
};

TEST (EditorMeters, ALevelPublishedDuringATickShowsOnTheNextTick)
{
    PublishingMidTick processor;
    Editor editor (processor);
    auto& bar = editor.getMeters().inMeter;
    auto* threshold = processor.apvts.getParameter ("cp_threshold");

    // A first quiet tick gets the editor's start-up work out of the way, so that the next tick's
    // question about the modified mark comes from the parameter moved below.
    editor.timerCallback();
    ASSERT_LE (bar.levelDb, -120.0f);

    // The audio thread publishes one loud block after the tick has read the levels; moving a
    // preset parameter makes the tick ask for the modified mark, which is when it lands.
    processor.levelToPublish = -3.0f;
    threshold->setValueNotifyingHost (0.25f);
    editor.timerCallback();
    // If the tick had not asked for the modified mark, the level would still be waiting and the
    // checks below would say nothing about timing, so the test ends here in that case.
    ASSERT_EQ (processor.levelToPublish, -120.0f) << "the level was not published during the tick";

    editor.timerCallback();
    // The -3 dB arrived after the levels had been read, so it has to survive to this tick. It
    // would be lost if the editor read the feed at one point of its tick and reset it at a later
    // one.
    EXPECT_FLOAT_EQ (bar.levelDb, -3.0f);
    EXPECT_FLOAT_EQ (bar.peakDb, -3.0f);
    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
}

TEST_F (EditorTest, BarsFallAfterTheSignalStops)
{
    processor.inputLevelDb = -6.0f;
    editor->timerCallback();

    for (int tick = 1; tick <= 10; ++tick)
    {
        // Nothing is published any more, so each tick takes 1.2 dB off the bar and 0.25 dB off its
        // peak mark. After ten ticks they stand at -18 and -8.5 dB. The small tolerance covers the
        // rounding of repeated float subtraction.
        editor->timerCallback();
        EXPECT_NEAR (inBar().levelDb, -6.0f - 1.2f * (float) tick, 1.0e-4f);
        EXPECT_NEAR (inBar().peakDb, -6.0f - 0.25f * (float) tick, 1.0e-4f);
    }

    for (int tick = 0; tick < 200; ++tick)
        editor->timerCallback();

    // At silence the bar alternates between two values: it falls one step from -120 to -121.2 dB,
    // then the feed's own -120 lies above it and lifts it back. Which of the two comes first
    // depends on the number of ticks, so two are taken and only their minimum and maximum are
    // compared.
    const auto first = inBar().levelDb;
    editor->timerCallback();
    const auto second = inBar().levelDb;
    EXPECT_EQ (std::min (first, second), -121.2f);
    EXPECT_EQ (std::max (first, second), -120.0f);
}

TEST_F (EditorTest, MetersFollowTheAudioThread)
{
    processor.prepareToPlay (48000.0, 512);
    // Half a second of a full-scale tone, whose peak is 0 dB and which drives the compressor well
    // into gain reduction.
    const auto tone = sine (1.0f, 1000.0, 48000.0, 24000);
    processInBlocks (processor, { tone, tone }, 512);
    editor->timerCallback();

    EXPECT_NEAR (inBar().levelDb, 0.0f, 0.1f);
    // After a single tick the needle has only begun to move, so it is held to a weak limit. With a
    // target of -6 dB its first step already reaches about -2.2 dB.
    EXPECT_LT (needle().needleDb, -1.0f);
    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
    EXPECT_LT (processor.gainReductionDb.load(), -6.0f);
}

//==============================================================================
struct StepCase
{
    // A starting name, the arrow pressed (-1 or +1) and the index of the factory preset that has
    // to be loaded afterwards.
    const char* startName; // nullptr: a name that is no factory preset
    int direction;
    int expectedIndex;

    friend std::ostream& operator<< (std::ostream& os, const StepCase& c)
    {
        return os << (c.startName != nullptr ? c.startName : "(unknown)") << " " << c.direction;
    }
};

TEST_F (EditorTest, PresetArrowsStepAndWrapRound)
{
    const auto& presets = factoryPresets();
    // An unknown name steps as if Init, index 0, were loaded: forward goes to 1 and back wraps to
    // this last index. The list may grow without changes to most cases, but "Kick: punch" must
    // stay at index 9 for its step back to give 8.
    const auto last = (int) presets.size() - 1;

    const StepCase cases[] = {
        { "Init", -1, last },
        { "Init", +1, 1 },
        { presets.back().name, +1, 0 },
        { "Kick: punch", -1, 8 },
        { nullptr, +1, 1 },
        { nullptr, -1, last },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c);
        // Writes the name into the state without applying a preset, so the step has to find its
        // starting point from the name alone.
        processor.apvts.state.setProperty (presetProperty, c.startName != nullptr ? c.startName : "My own sound", nullptr);

        display().onStep (c.direction);

        EXPECT_EQ (processor.getCurrentPresetName(), presets[(size_t) c.expectedIndex].name);
        EXPECT_EQ (displayedName(), presets[(size_t) c.expectedIndex].name);
    }
}

TEST_F (EditorTest, PresetMenuListsTheCategoriesAndTicksTheCurrentPreset)
{
    const auto& presets = factoryPresets();
    // Index 9 appears in the menu as item 10. Item ids are the index plus one because JUCE reports
    // a dismissed menu as 0.
    processor.applyPreset (9);

    const auto menu = editor->getPresetMenu().createPresetMenu();
    juce::StringArray categories;
    int expectedId = 1;
    int ticked = 0;

    // Stops once all factory presets have been seen, because the menu continues with the user's
    // presets and commands. The ids must run on from one sub-menu to the next in the order of the
    // preset list, so presets of one category have to stand together there.
    for (juce::PopupMenu::MenuItemIterator top (menu); top.next() && expectedId <= (int) presets.size();)
    {
        const auto& category = top.getItem();
        ASSERT_NE (category.subMenu, nullptr) << "the factory presets are in sub-menus";
        EXPECT_TRUE (category.isEnabled);
        categories.add (category.text);

        for (juce::PopupMenu::MenuItemIterator items (*category.subMenu); items.next();)
        {
            const auto& item = items.getItem();
            const auto& preset = presets[(size_t) (expectedId - 1)];
            EXPECT_EQ (item.itemID, expectedId);
            EXPECT_EQ (item.text, preset.name);
            EXPECT_EQ (category.text, preset.category);
            EXPECT_TRUE (item.isEnabled);
            EXPECT_EQ (item.isTicked, expectedId == 10);
            ticked += item.isTicked ? 1 : 0;
            ++expectedId;
        }
    }

    EXPECT_EQ (categories, juce::StringArray ({ "Start", "Vocals", "Drums", "Bass", "Mix bus", "Instruments" }));
    // One more than the 21 factory presets, since the counter ends on the id after the last.
    EXPECT_EQ (expectedId, 22);
    EXPECT_EQ (ticked, 1);
}

TEST_F (EditorTest, PresetMenuWithAnUnknownNameTicksNothing)
{
    processor.apvts.state.setProperty (presetProperty, "Imported", nullptr);
    const auto menu = editor->getPresetMenu().createPresetMenu();

    // The second argument makes the iterator enter the sub-menus too, where the factory presets
    // are.
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        EXPECT_FALSE (items.getItem().isTicked) << items.getItem().text;
}

TEST_F (EditorTest, MenuResultAppliesThePresetOnlyWhileTheEditorExists)
{
    const auto& presets = factoryPresets();
    // The callback is kept by the test beyond the editor's life, as a menu still open while the
    // host closes the window would keep it.
    auto callback = editor->getPresetMenu().createPresetMenuCallback();

    callback (5);
    EXPECT_EQ (processor.getCurrentPresetName(), presets[4].name);

    callback (0);
    EXPECT_EQ (processor.getCurrentPresetName(), presets[4].name) << "a dismissed menu changes nothing";

    editor.reset();
    // Has to do nothing: the callback must notice that the editor it was made by no longer exists.
    // The preset stays the one with index 4 that id 5 selected.
    callback (12);
    EXPECT_EQ (processor.getCurrentPresetName(), presets[4].name) << "the editor has gone";
}

//==============================================================================
TEST_F (EditorTest, EditingAKnobKeepsThePresetName)
{
    processor.applyPreset (7);
    const juce::String name = factoryPresets()[7].name;
    EXPECT_EQ (displayedName(), name);

    setParameter (processor, "cp_ratio", 9.0f);
    processor.apvts.copyState(); // flushes the parameter into the tree, as the framework's timer does

    // No tick has run since the edit, so the display shows the bare name; the mark for a modified
    // preset is added by the timer callback.
    EXPECT_EQ (displayedName(), name);
    EXPECT_EQ (processor.getCurrentPresetName(), name);
}

TEST_F (EditorTest, RestoredStateShowsItsPresetAtOnce)
{
    Processor other;
    other.applyPreset (15);
    juce::MemoryBlock state;
    other.getStateInformation (state);

    // The name is checked without a tick or a drained queue, so the display must follow within
    // this call, unlike the window size, which arrives by message.
    processor.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (displayedName(), factoryPresets()[15].name);

    // A state saved before any preset was chosen carries no name: the display falls back to "Init".
    auto xml = juce::parseXML (R"(<QRWCompressor><PARAM id="cp_ratio" value="4"/></QRWCompressor>)");
    juce::MemoryBlock bare;
    juce::AudioProcessor::copyXmlToBinary (*xml, bare);
    processor.setStateInformation (bare.getData(), (int) bare.getSize());
    EXPECT_EQ (displayedName(), "Init");
}

TEST_F (EditorTest, NewEditorShowsTheCurrentPreset)
{
    processor.applyPreset (3);
    editor.reset (dynamic_cast<Editor*> (processor.createEditor()));
    EXPECT_EQ (displayedName(), factoryPresets()[3].name);
}

//==============================================================================
TEST (EditorLifetime, OpensAndClosesWhileAudioRuns)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };

    std::thread audio ([&]
    {
        // The loop runs without pause, as a stress on whatever the editor and the audio thread
        // share. The tone is copied in afresh each time because processBlock() overwrites its
        // buffer.
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto tone = sine (0.8f, 220.0, 48000.0, 256);

        while (running)
        {
            for (int c = 0; c < 2; ++c)
                buffer.copyFrom (c, 0, tone.data(), 256);

            processor.processBlock (buffer, midi);
        }
    });

    // Each round opens an editor, ticks it once, changes the preset and closes it again while
    // audio keeps running. The remainder of 21 keeps the index within the factory presets, 0 to
    // 20.
    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        dynamic_cast<Editor&> (*editor).timerCallback();
        processor.applyPreset (i % 21);
    }

    // The flag has to be cleared before join(), which would otherwise wait for a loop that does
    // not end.
    running = false;
    audio.join();

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

//==============================================================================
/** The editor with user presets in its preset folder (the run's own, from QRW_PRESET_DIR). */
class EditorUserPresets : public EditorTest
{
protected:
    // Removes the whole preset folder with everything in it, so QRW_PRESET_DIR must name a folder
    // made for the test run. It is done before each test as well as after, so that files from an
    // interrupted run do not appear in a menu.
    void SetUp() override { folder().deleteRecursively(); }
    void TearDown() override { folder().deleteRecursively(); }

    // Asks the editor's own library, so the tests write where the editor looks. It needs a living
    // editor, also in TearDown(), so tests of this fixture must not close theirs.
    juce::File folder() { return editor->getPresetMenu().getLibrary().getFolder(); }

    juce::File write (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = folder().getChildFile (relativePath);
        // Creates the folders in between, which lets a test write "Vocals/Backing/Oohs.qrwpreset"
        // in one call.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    /** A valid preset file whose threshold is `thresholdDb`. */
    juce::File writePreset (const juce::String& relativePath, float thresholdDb)
    {
        // Starts from the first factory preset and changes the threshold alone, so a test can
        // recognise the loaded file by that one value. The name stored inside is "x" in each file,
        // so any other name shown must come from the file's own name.
        auto values = factoryPresets()[0].values;
        values[thresholdIndex] = thresholdDb;
        const auto parameters = presetParametersOf (processor.apvts);
        return write (relativePath, PresetFile::toXml ({ "x", values }, parameters)->toString());
    }

    /** The menu's items as "text" lines, sub-menus indented, greyed items marked "(off)". */
    static juce::StringArray describe (const juce::PopupMenu& menu, const juce::String& indent = {})
    {
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
        {
            const auto& item = items.getItem();
            lines.add (indent + (item.isSeparator ? juce::String ("---") : item.text) + (item.isEnabled || item.isSeparator ? "" : " (off)")
                       + (item.isTicked ? " (ticked)" : ""));

            // At the top level only "User" is opened, so the factory categories stay one line
            // each. Once inside, the indent is no longer empty and every deeper folder is
            // followed.
            if (item.subMenu != nullptr && (indent.isNotEmpty() || item.text == "User"))
                lines.addArray (describe (*item.subMenu, indent + "  "));
        }

        return lines;
    }

    // The raw value is in dB, not the normalised 0 to 1 that hosts use, so it compares directly
    // with what was written to the file.
    float threshold() { return processor.apvts.getRawParameterValue ("cp_threshold")->load(); }
};

TEST_F (EditorUserPresets, TheMenuShowsTheFolderWithSubFoldersBadFilesAndTheCommands)
{
    writePreset ("Lead.qrwpreset", -20.0f);
    writePreset ("Vocals/Soft.qrwpreset", -21.0f);
    writePreset ("Vocals/Backing/Oohs.qrwpreset", -22.0f);
    write ("Broken.qrwpreset", "not xml");
    write ("Future.qrwpreset", "<QRWPreset formatVersion=\"3\"/>");
    write ("readme.txt", "not listed");

    // The path relative to the folder is handed over with the values, because that is how the menu
    // finds the loaded preset and ticks it.
    const auto loaded = folder().getChildFile ("Vocals/Soft.qrwpreset");
    processor.applyUserPreset ({ "Soft", PresetFile::read (loaded, presetParametersOf (processor.apvts)).preset.values },
                               editor->getPresetMenu().getLibrary().relativePathOf (loaded));

    // In the expected list folders come before files, and both are sorted by name. Files that
    // cannot be loaded stay visible but greyed, with the reason after the name, while readme.txt
    // does not appear because of its extension.
    const auto lines = describe (editor->getPresetMenu().createPresetMenu());
    const juce::StringArray expected {
        "Start", "Vocals", "Drums", "Bass", "Mix bus", "Instruments",
        "User",
        "  Vocals",
        "    Backing",
        "      Oohs",
        "    Soft (ticked)",
        "  Broken  (not an XML file) (off)",
        "  Future  (made by a newer version of QRW Compressor (format 3)) (off)",
        "  Lead",
        "---",
        juce::String::fromUTF8 ("Save preset\xe2\x80\xa6"),
        juce::String::fromUTF8 ("Rename preset\xe2\x80\xa6"),
        juce::String::fromUTF8 ("Delete preset\xe2\x80\xa6"),
        "---",
        "Use as default for new instances",
        "Reset default to Init (off)",
        "Show preset folder",
    };
    EXPECT_EQ (lines, expected) << lines.joinIntoString ("\n");
}

TEST_F (EditorUserPresets, RenameAndDeleteNeedALoadedUserPreset)
{
    // A factory preset has no file, so there is nothing that could be renamed or deleted and both
    // commands must be greyed.
    processor.applyPreset (3);
    const auto lines = describe (editor->getPresetMenu().createPresetMenu());
    EXPECT_TRUE (lines.contains ("  No presets saved yet (off)"));
    EXPECT_TRUE (lines.contains (juce::String::fromUTF8 ("Rename preset\xe2\x80\xa6 (off)")));
    EXPECT_TRUE (lines.contains (juce::String::fromUTF8 ("Delete preset\xe2\x80\xa6 (off)")));
}

TEST_F (EditorUserPresets, TheArrowsStepThroughTheFactoryPresetsThenTheUsersAndWrap)
{
    // The names make menu order differ from a plain list of files: "Inner" is stepped to before
    // "B" because its folder "A" comes first. The empty "Bad" file would come between "B" and the
    // wrap to Init, and is passed over.
    writePreset ("B.qrwpreset", -31.0f);
    writePreset ("A/Inner.qrwpreset", -32.0f);
    write ("Bad.qrwpreset", "");

    processor.applyPreset ((int) factoryPresets().size() - 1);

    // The factory's last, then the user's in menu order (the bad one skipped), then Init again.
    const std::vector<std::pair<juce::String, float>> forward { { "Inner", -32.0f }, { "B", -31.0f }, { "Init", -18.0f } };

    for (const auto& [name, thresholdDb] : forward)
    {
        display().onStep (+1);
        EXPECT_EQ (processor.getCurrentPresetName(), name);
        EXPECT_EQ (threshold(), thresholdDb) << name;
    }

    // Stepping back from Init wraps to the last user preset and not to the last factory one.
    display().onStep (-1);
    EXPECT_EQ (processor.getCurrentPresetName(), "B");
    EXPECT_EQ (processor.getCurrentPresetFile(), "B.qrwpreset");
}

TEST_F (EditorUserPresets, AUserPresetFromTheMenuIsAppliedAndShownWithAModifiedMark)
{
    writePreset ("Mine.qrwpreset", -27.0f);
    // Building the menu looks through the folder; the returned menu is not needed. The id of the
    // first user item then stands for "Mine", the only file there.
    editor->getPresetMenu().createPresetMenu();
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::firstUserPresetItem);

    EXPECT_EQ (threshold(), -27.0f);
    editor->timerCallback();
    EXPECT_EQ (displayedName(), "Mine");

    auto* parameter = processor.apvts.getParameter ("cp_threshold");
    // Hosts set parameters in normalised form, so the dB value is converted first.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-12.0f));
    editor->timerCallback();
    EXPECT_EQ (displayedName(), "Mine *");

    // Going back to the stored value takes the mark away again, so the mark means "differs from
    // the preset" and not "was touched".
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-27.0f));
    editor->timerCallback();
    EXPECT_EQ (displayedName(), "Mine");
}

TEST_F (EditorUserPresets, SavingAsksForANameRefusesBadOnesAndAsksBeforeReplacing)
{
    auto& prompt = editor->getPrompt();
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::savePresetItem);
    ASSERT_TRUE (prompt.isOpen());

    // A name that would leave the folder: refused, with the reason, and nothing written.
    prompt.field.setText ("../escape", juce::sendNotification);
    prompt.submit();
    EXPECT_TRUE (prompt.isOpen());
    EXPECT_TRUE (prompt.message.getText().contains ("/")) << prompt.message.getText();
    // Looks beside the preset folder, where "../escape" would have ended up.
    EXPECT_FALSE (folder().getParentDirectory().getChildFile ("escape.qrwpreset").exists());

    // Enter saves.
    prompt.field.setText ("Vocal chain", juce::sendNotification);
    EXPECT_TRUE (prompt.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (prompt.isOpen());
    EXPECT_TRUE (folder().getChildFile ("Vocal chain.qrwpreset").existsAsFile());
    editor->timerCallback();
    EXPECT_EQ (displayedName(), "Vocal chain");

    // The same name again asks first; Escape keeps the file as it was.
    auto* parameter = processor.apvts.getParameter ("cp_threshold");
    // Moves the threshold away from the -18 dB already saved, so that the file's content later
    // tells whether it was replaced.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (-40.0f));
    editor->getPresetMenu().savePreset();
    // Nothing is typed, so the prompt must come up with the current name already filled in. This
    // first submit only turns the prompt into a question about the existing file.
    prompt.submit();
    ASSERT_TRUE (prompt.isOpen());
    EXPECT_TRUE (prompt.message.getText().contains ("already exists"));
    EXPECT_TRUE (prompt.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (prompt.isOpen());

    const auto parameters = presetParametersOf (processor.apvts);
    EXPECT_EQ (PresetFile::read (folder().getChildFile ("Vocal chain.qrwpreset"), parameters).preset.values[thresholdIndex], -18.0f);

    // Asked again and confirmed, it is replaced.
    editor->getPresetMenu().savePreset();
    // The first submit brings up the question, the second answers it; one alone would leave the
    // file as it was.
    prompt.submit();
    prompt.submit();
    EXPECT_EQ (PresetFile::read (folder().getChildFile ("Vocal chain.qrwpreset"), parameters).preset.values[thresholdIndex], -40.0f);
}

TEST_F (EditorUserPresets, RenameAndDeleteWorkOnTheLoadedPreset)
{
    const auto file = writePreset ("Old.qrwpreset", -25.0f);
    editor->getPresetMenu().createPresetMenu();
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::firstUserPresetItem);

    auto& prompt = editor->getPrompt();
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::renamePresetItem);
    prompt.field.setText ("New", juce::sendNotification);
    prompt.submit();
    // Renaming moves the file and does not copy it, and the processor's stored name and path
    // follow, so that a later delete finds the file under its new name.
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (folder().getChildFile ("New.qrwpreset").existsAsFile());
    EXPECT_EQ (processor.getCurrentPresetName(), "New");
    EXPECT_EQ (processor.getCurrentPresetFile(), "New.qrwpreset");

    // Deleting uses the same prompt as saving and renaming, so nothing is removed until it is
    // submitted.
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::deletePresetItem);
    EXPECT_TRUE (prompt.message.getText().contains ("Delete \"New\""));
    prompt.submit();
    EXPECT_FALSE (folder().getChildFile ("New.qrwpreset").exists());
    EXPECT_EQ (processor.getCurrentPresetFile(), "");
    EXPECT_EQ (threshold(), -25.0f) << "the settings stay";
}

TEST_F (EditorUserPresets, TheDefaultCommandsWriteAndRemoveTheDefault)
{
    processor.applyPreset (7);
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::useAsDefaultItem);
    ASSERT_TRUE (editor->getPresetMenu().getLibrary().getDefaultFile().existsAsFile());

    // Made through JUCE's plug-in entry point, as a host makes an instance, so a stored default
    // has to take effect without an editor.
    std::unique_ptr<juce::AudioProcessor> fresh (createPluginFilter());
    EXPECT_EQ (dynamic_cast<Processor&> (*fresh).getCurrentPresetName(), factoryPresets()[7].name);

    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::resetDefaultItem);
    EXPECT_FALSE (editor->getPresetMenu().getLibrary().getDefaultFile().exists());
    fresh.reset (createPluginFilter());
    EXPECT_EQ (dynamic_cast<Processor&> (*fresh).getCurrentPresetName(), "Init");
}

TEST_F (EditorTest, TheABSwitchesSelectTheSlotAndTheCopyButtonNamesItsDirection)
{
    auto& a = child<juce::TextButton> (slotAPart);
    auto& b = child<juce::TextButton> (slotBPart);
    auto& copy = child<juce::TextButton> (copySlotPart);
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");

    EXPECT_TRUE (a.getToggleState());
    EXPECT_FALSE (b.getToggleState());
    EXPECT_EQ (copy.getButtonText(), "A" + arrow + "B");

    processor.applyPreset (5);
    // triggerClick() only posts a message; the click happens when the queue is drained, so the
    // checks have to come after that.
    b.triggerClick();
    dispatchPendingMessages();

    EXPECT_EQ (processor.getActiveSlot(), Processor::Slot::b);
    EXPECT_TRUE (b.getToggleState());
    EXPECT_FALSE (a.getToggleState());
    EXPECT_EQ (copy.getButtonText(), "B" + arrow + "A");
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");

    // Both clicks are queued and delivered in this order. The copy must run while B is active: it
    // puts B's Init over the preset in A, which is then selected. The other way round, A would be
    // copied to B and the name would still be preset 5's.
    copy.triggerClick();
    a.triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (processor.getCurrentPresetName(), "Init") << "B was copied to A";
}

TEST_F (EditorUserPresets, TheEditorAndTheRenderToolNameAPresetFileTheSame)
{
    // A file renamed by hand: the name stored inside it ("x") is no longer its file's name.
    const auto file = writePreset ("Vocals/Lead take 2.qrwpreset", -27.0f);
    editor->getPresetMenu().createPresetMenu();
    editor->getPresetMenu().handlePresetMenuResult (PresetMenu::firstUserPresetItem);
    EXPECT_EQ (processor.getCurrentPresetName(), "Lead take 2");
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_threshold")->load(), -27.0f);

    // The render tool accepts a path within the library without its extension, or a full path.
    // Either way it has to arrive at the same name and relative file as the menu does.
    for (const auto& choice : { juce::String ("Vocals/Lead take 2"), file.getFullPathName() })
    {
        Processor rendered;
        render::applyPresetChoice (rendered, choice, editor->getPresetMenu().getLibrary());
        EXPECT_EQ (rendered.getCurrentPresetName(), processor.getCurrentPresetName()) << choice;
        EXPECT_EQ (rendered.getCurrentPresetFile(), processor.getCurrentPresetFile()) << choice;
    }
}

TEST_F (EditorTest, TheGraphOpensInADrawerBelowThePanelsKeptWithTheSize)
{
    EXPECT_FALSE (editor->isGraphOpen()) << "a state from before the graph opens with it closed";
    EXPECT_FALSE (processor.meterFrames.isListening());

    editor->setBoundsConstrained (sizeAt (1.5));
    editor->getGraphButton().triggerClick();
    dispatchPendingMessages();

    // The first flag of the second argument stands for the graph drawer, the second for the expert
    // drawer. The expected height is that of both panels and drawer at the same scale, so opening
    // a drawer lengthens the window and does not shrink its content.
    const auto open = EditorScale::sizeFor (1.5, { true });
    ASSERT_TRUE (editor->isGraphOpen());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (open.x, open.y));
    // The processor's frame feed follows the drawer: it listens while the graph is open, and the
    // end of the test checks that closing stops it.
    EXPECT_TRUE (processor.meterFrames.isListening());
    EXPECT_TRUE (editor->getGraph().isVisible() && editor->getHistory().isVisible() && editor->getCurve().isVisible());

    // Nothing else moves: the panels keep their place, the drawer lies under them.
    for (const auto& c : designLayout)
    {
        // The link and the grip lie at the bottom of the window and move down with it; everything
        // else has to keep its exact place.
        if (c.part == footerPart || c.part == gripPart)
            continue;

        EXPECT_EQ (boundsOf (c.part), qrwui::scaleDesignRect (c.bounds, 1.5f)) << c;
    }

    EXPECT_GT (boundsOf (historyPart).getY(), boundsOf (kneePart).getBottom());

    // 6 s by default; the buttons under the curve choose 3, 6 or 12.
    EXPECT_EQ (editor->getHistory().getSeconds(), 6.0);
    EXPECT_TRUE (editor->getSpanButton (1).getToggleState());
    editor->getSpanButton (2).triggerClick();
    dispatchPendingMessages();
    EXPECT_EQ (editor->getHistory().getSeconds(), 12.0);
    EXPECT_FALSE (editor->getSpanButton (1).getToggleState());
    editor->getHistory().reading.update (-7.5f);
    EXPECT_EQ (editor->getHistory().reading.getText(), "Gain reduction, most in the last 12 s: 7.5 dB");
    EXPECT_LT (boundsOf (historyPart).getBottom(), boundsOf (footerPart).getY());

    // The grip and the host keep the aspect and the limits of the taller design.
    auto* constrainer = editor->getConstrainer();
    // The fixed ratio has to change with the drawer, since a constrainer still holding 900:470
    // would force the taller window back into the old shape at the next resize.
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 900.0 / (470.0 + EditorScale::drawerHeight), 1.0e-9);
    EXPECT_EQ (constrainer->getMinimumHeight(), EditorScale::sizeFor (0.75, { true }).y);
    EXPECT_EQ (constrainer->getMaximumHeight(), EditorScale::sizeFor (2.0, { true }).y);

    // Kept in the state with the size: a reopened project opens it as it was.
    Processor reopened;
    const auto again = reopenIn (reopened);
    EXPECT_TRUE (again->isGraphOpen());
    EXPECT_EQ (again->getBounds(), juce::Rectangle<int> (open.x, open.y));

    // Not in presets, not in the A/B slots.
    const auto presetText = PresetFile::toXml ({ "x", currentValuesOf (processor.presetParameters) }, processor.presetParameters)->toString();
    EXPECT_FALSE (presetText.contains ("graph"));
    // Changing the slot swaps the sound settings; the window's layout must not go with them.
    processor.selectSlot (EditableProcessor::Slot::b);
    EXPECT_TRUE (editor->isGraphOpen());

    editor->getGraphButton().triggerClick();
    dispatchPendingMessages();
    EXPECT_FALSE (editor->isGraphOpen());
    EXPECT_EQ (editor->getBounds(), sizeAt (1.5));
    EXPECT_FALSE (processor.meterFrames.isListening());
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 900.0 / 470.0, 1.0e-9);
}

TEST_F (EditorTest, TheExpertControlsOpenInADrawerAboveTheGraphKeptWithTheSize)
{
    // The scales run one after the other on the same editor, so each round has to close both
    // drawers again before the next. The last is 2.0, which the reopened editor at the end of the
    // test must show.
    for (const auto scale : { 0.75, 1.0, 2.0 })
    {
        SCOPED_TRACE (scale);
        editor->setBoundsConstrained (sizeAt (scale));
        editor->getExpertButton().triggerClick();
        dispatchPendingMessages();

        // The window grows by the drawer at the same scale; the panels keep their place.
        ASSERT_TRUE (editor->isExpertOpen());
        const auto open = EditorScale::sizeFor (scale, { false, true });
        EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (open.x, open.y));

        for (const auto& c : designLayout)
        {
            if (c.part != footerPart && c.part != gripPart)
            {
                EXPECT_EQ (boundsOf (c.part), qrwui::scaleDesignRect (c.bounds, (float) scale)) << c;
            }
        }

        for (const auto& c : expertLayout)
        {
            EXPECT_EQ (boundsOf (c.part), qrwui::scaleDesignRect (c.bounds, (float) scale)) << c;
            EXPECT_TRUE (isShownInWindow (c.part)) << c;
        }

        EXPECT_LT (boundsOf (lookaheadPart).getBottom(), boundsOf (footerPart).getY());

        // With the graph as well, the graph lies below the expert drawer.
        editor->setGraphOpen (true);
        EXPECT_EQ (editor->getBounds().getHeight(), EditorScale::sizeFor (scale, { true, true }).y);
        EXPECT_GT (boundsOf (historyPart).getY(), boundsOf (lookaheadPart).getBottom());
        // The second entry of the expert table is the link knob. It must not move when the graph
        // opens, because the graph is added below it.
        EXPECT_EQ (boundsOf (linkPart), qrwui::scaleDesignRect (expertLayout[1].bounds, (float) scale));
        EXPECT_NEAR (editor->getConstrainer()->getFixedAspectRatio(),
                     900.0 / (470.0 + EditorScale::drawerHeight + EditorScale::expertDrawerHeight), 1.0e-9);

        editor->setGraphOpen (false);
        editor->getExpertButton().triggerClick();
        dispatchPendingMessages();
        EXPECT_FALSE (editor->isExpertOpen());
        EXPECT_EQ (editor->getBounds(), sizeAt (scale));
    }

    // Kept in the state, not in presets: a reopened project opens it as it was.
    editor->setExpertOpen (true);
    Processor reopened;
    const auto again = reopenIn (reopened);
    EXPECT_TRUE (again->isExpertOpen());
    EXPECT_FALSE (again->isGraphOpen());
    EXPECT_EQ (again->getBounds().getHeight(), EditorScale::sizeFor (2.0, { false, true }).y) << "at the last scale";

    const auto presetText = PresetFile::toXml ({ "x", currentValuesOf (processor.presetParameters) }, processor.presetParameters)->toString();
    EXPECT_FALSE (presetText.contains ("expert"));
}

TEST_F (EditorTest, ThePresetMenuOpensAtTheEditorsScale)
{
    for (const auto scale : { 1.0, 1.5, 2.0 })
    {
        editor->setBoundsConstrained (sizeAt (scale));
        const auto& anchor = partOf (*editor, presetMenuAnchorPart);
        // JUCE sizes a pop-up menu by the scale factor of the component it is attached to. The
        // editor scales by changing bounds, which leaves that factor at 1, so the anchor has to
        // carry the scale as a transform.
        EXPECT_NEAR (juce::Component::getApproximateScaleFactorForComponent (&anchor), scale, 1.0e-3);
        // With the transform counted in, the anchor must still cover the preset display exactly,
        // or the menu would open away from it.
        EXPECT_EQ (editor->getLocalArea (&anchor, anchor.getLocalBounds()), boundsOf (presetDisplayPart)) << scale;
    }
}

} // namespace
} // namespace cp::test
