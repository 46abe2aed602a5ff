#include "TestSignals.h"

#include "editor/Editor.h"
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "ui/Palette.h"
#include "ui/PresetDisplay.h"
#include "ui/VuMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace cp::test
{
namespace
{

/** The children in the order the editor adds them. */
enum Child
{
    presetDisplayChild,
    grMeterChild,
    inMeterChild,
    outMeterChild,
    thresholdChild,
    ratioChild,
    attackChild,
    releaseChild,
    kneeChild,
    makeupChild,
    mixChild,
    sidechainChild,
    outputChild,
    colourChild,
    autoGainChild,
    footerChild,
    numChildren
};

class EditorTest : public ::testing::Test
{
protected:
    template <typename Type>
    Type& child (Child index)
    {
        auto* component = dynamic_cast<Type*> (editor->getChildComponent (index));
        jassert (component != nullptr);
        return *component;
    }

    qrwui::VuMeter& needle() { return child<qrwui::VuMeter> (grMeterChild); }
    LevelBar& inBar() { return child<LevelBar> (inMeterChild); }
    LevelBar& outBar() { return child<LevelBar> (outMeterChild); }
    qrwui::PresetDisplay& display() { return child<qrwui::PresetDisplay> (presetDisplayChild); }

    juce::String displayedName() { return display().presetName; }

    Processor processor;
    std::unique_ptr<Editor> editor { dynamic_cast<Editor*> (processor.createEditor()) };
};

//==============================================================================
struct LayoutCase
{
    Child child;
    juce::Rectangle<int> bounds;

    friend std::ostream& operator<< (std::ostream& os, const LayoutCase& c) { return os << "child " << (int) c.child; }
};

TEST_F (EditorTest, EveryChildHasItsBoundsAtTheFixedSize)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 900, 470));
    ASSERT_EQ (editor->getNumChildComponents(), (int) numChildren);
    EXPECT_FALSE (editor->isResizable());

    const LayoutCase cases[] = {
        { presetDisplayChild, { 570, 22, 300, 30 } },
        { grMeterChild, { 38, 94, 236, 170 } },
        { inMeterChild, { 282, 94, 26, 170 } },
        { outMeterChild, { 314, 94, 26, 170 } },
        { colourChild, { 38, 278, 302, 46 } },
        { autoGainChild, { 114, 334, 150, 46 } },
        { thresholdChild, { 386, 90, 112, 176 } },
        { ratioChild, { 506, 90, 112, 176 } },
        { attackChild, { 626, 90, 112, 176 } },
        { releaseChild, { 746, 90, 112, 176 } },
        { kneeChild, { 390, 280, 80, 136 } },
        { makeupChild, { 486, 280, 80, 136 } },
        { mixChild, { 582, 280, 80, 136 } },
        { sidechainChild, { 678, 280, 80, 136 } },
        { outputChild, { 774, 280, 80, 136 } },
        { footerChild, { 356, 432, 520, 24 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (editor->getChildComponent (c.child)->getBounds(), c.bounds);
        EXPECT_TRUE (editor->getChildComponent (c.child)->isVisible());
    }

    EXPECT_EQ (editor->getMeterPanel(), juce::Rectangle<int> (24, 80, 330, 346));
    EXPECT_EQ (editor->getControlPanel(), juce::Rectangle<int> (370, 80, 506, 346));
    EXPECT_EQ (editor->getHintArea(), juce::Rectangle<int> (40, 380, 298, 30));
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

    auto& link = child<juce::HyperlinkButton> (footerChild);
    EXPECT_EQ (link.getButtonText(), "Need EQ, multiband and a limiter too?  QRW Finisher  >");
    EXPECT_EQ (link.getURL().toString (false), juce::String (JucePlugin_ManufacturerWebsite) + "/plugins/qrw-finisher/");
    EXPECT_TRUE (link.getURL().toString (false).startsWith ("https://"));
    EXPECT_EQ (link.findColour (juce::HyperlinkButton::textColourId), qrwui::Palette::accent);
}

TEST_F (EditorTest, PaintsTheLogoInTheHeader)
{
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), false);
    int logoPixels = 0;

    for (int y = 14; y < 61; ++y)
        for (int x = 26; x < 122; ++x)
            if (image.getPixelAt (x, y) == juce::Colour (0xfff4f1ea))
                ++logoPixels;

    EXPECT_GT (logoPixels, 200);
}

//==============================================================================
TEST_F (EditorTest, NeedleSwingsTowardTheGainReductionAndOvershoots)
{
    processor.gainReductionDb = -6.0f;

    const float expected[] = { -2.247f, -4.889f, -6.758f, -7.502f };

    for (auto position : expected)
    {
        editor->timerCallback();
        EXPECT_NEAR (needle().needleDb, position, 0.001f);
    }

    for (int tick = 5; tick <= 8; ++tick)
        editor->timerCallback();

    EXPECT_NEAR (needle().needleDb, -5.760f, 0.001f);
    EXPECT_GT (needle().needleDb, -6.0f);

    for (int tick = 0; tick < 90; ++tick)
        editor->timerCallback();

    EXPECT_NEAR (needle().needleDb, -6.0f, 0.01f);
    EXPECT_EQ (processor.gainReductionDb.load(), -6.0f) << "the editor never consumes the gain reduction";
}

TEST_F (EditorTest, NeedleStaysWithinTheScaleLimitsWhileOvershooting)
{
    auto lowest = 0.0f, highest = 0.0f;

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

    EXPECT_EQ (lowest, -23.0f);
    EXPECT_EQ (highest, 2.0f);
}

TEST_F (EditorTest, BarsHoldASteadyPeakAndFallBackBetweenBlocks)
{
    constexpr auto peakDb = -10.0f;

    for (int tick = 0; tick < 6; ++tick)
    {
        processor.inputLevelDb = peakDb;
        processor.outputLevelDb = peakDb - 3.0f;
        editor->timerCallback();

        const auto fallen = tick % 2 == 1;
        EXPECT_FLOAT_EQ (inBar().levelDb, fallen ? peakDb - 1.2f : peakDb) << "tick " << tick;
        EXPECT_FLOAT_EQ (inBar().peakDb, fallen ? peakDb - 0.25f : peakDb) << "tick " << tick;
        EXPECT_FLOAT_EQ (outBar().levelDb, fallen ? peakDb - 4.2f : peakDb - 3.0f) << "tick " << tick;
    }

    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
    EXPECT_EQ (processor.outputLevelDb.load(), -120.0f);
}

TEST_F (EditorTest, BarsFallAfterTheSignalStops)
{
    processor.inputLevelDb = -6.0f;
    editor->timerCallback();

    for (int tick = 1; tick <= 10; ++tick)
    {
        editor->timerCallback();
        EXPECT_NEAR (inBar().levelDb, -6.0f - 1.2f * (float) tick, 1.0e-4f);
        EXPECT_NEAR (inBar().peakDb, -6.0f - 0.25f * (float) tick, 1.0e-4f);
    }

    for (int tick = 0; tick < 200; ++tick)
        editor->timerCallback();

    const auto first = inBar().levelDb;
    editor->timerCallback();
    const auto second = inBar().levelDb;
    EXPECT_EQ (std::min (first, second), -121.2f);
    EXPECT_EQ (std::max (first, second), -120.0f);
}

TEST_F (EditorTest, MetersFollowTheAudioThread)
{
    processor.prepareToPlay (48000.0, 512);
    const auto tone = sine (1.0f, 1000.0, 48000.0, 24000);
    processInBlocks (processor, { tone, tone }, 512);
    editor->timerCallback();

    EXPECT_NEAR (inBar().levelDb, 0.0f, 0.1f);
    EXPECT_LT (needle().needleDb, -1.0f);
    EXPECT_EQ (processor.inputLevelDb.load(), -120.0f);
    EXPECT_LT (processor.gainReductionDb.load(), -6.0f);
}

//==============================================================================
struct StepCase
{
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
        processor.apvts.state.setProperty (presetProperty, c.startName != nullptr ? c.startName : "My own sound", nullptr);

        display().onStep (c.direction);

        EXPECT_EQ (processor.getCurrentPresetName(), presets[(size_t) c.expectedIndex].name);
        EXPECT_EQ (displayedName(), presets[(size_t) c.expectedIndex].name);
    }
}

TEST_F (EditorTest, PresetMenuListsTheCategoriesAndTicksTheCurrentPreset)
{
    const auto& presets = factoryPresets();
    processor.applyPreset (9);

    const auto menu = editor->createPresetMenu();
    juce::StringArray categories;
    int expectedId = 1;
    int ticked = 0;

    for (juce::PopupMenu::MenuItemIterator top (menu); top.next();)
    {
        const auto& category = top.getItem();
        ASSERT_NE (category.subMenu, nullptr) << "no top-level items";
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
    EXPECT_EQ (expectedId, 22);
    EXPECT_EQ (ticked, 1);
}

TEST_F (EditorTest, PresetMenuWithAnUnknownNameTicksNothing)
{
    processor.apvts.state.setProperty (presetProperty, "Imported", nullptr);
    const auto menu = editor->createPresetMenu();

    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        EXPECT_FALSE (items.getItem().isTicked) << items.getItem().text;
}

TEST_F (EditorTest, MenuResultAppliesThePresetOnlyWhileTheEditorExists)
{
    const auto& presets = factoryPresets();
    auto callback = editor->createPresetMenuCallback();

    callback (5);
    EXPECT_EQ (processor.getCurrentPresetName(), presets[4].name);

    callback (0);
    EXPECT_EQ (processor.getCurrentPresetName(), presets[4].name) << "a dismissed menu changes nothing";

    editor.reset();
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

    EXPECT_EQ (displayedName(), name);
    EXPECT_EQ (processor.getCurrentPresetName(), name);
}

TEST_F (EditorTest, RestoredStateShowsItsPresetAtOnce)
{
    Processor other;
    other.applyPreset (15);
    juce::MemoryBlock state;
    other.getStateInformation (state);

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

    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        ASSERT_NE (editor, nullptr);
        dynamic_cast<Editor&> (*editor).timerCallback();
        processor.applyPreset (i % 21);
    }

    running = false;
    audio.join();

    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

} // namespace
} // namespace cp::test
