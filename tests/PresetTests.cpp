/*
 * Checks the factory preset bank against the processor's parameters, then what applying a preset
 * does to values, notifications and the stored name, and last that the host's program interface
 * stays apart from the bank. A preset's values are matched by position: values[i] belongs to the
 * parameter that presetParameterIndices[i] picks out of parameterIds(). The notification tests
 * register one ChangeLog with both the processor and its state tree, so a single vector holds the
 * order of events across the two sources.
 */
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <set>

namespace cp
{
namespace
{

TEST (FactoryPresets, BankInvariants)
{
    Processor processor;
    const auto& presets = factoryPresets();
    ASSERT_EQ (presets.size(), 21u);
    // Compares addresses, not contents: a second call has to hand back the same bank rather than a
    // new copy.
    EXPECT_EQ (&presets, &factoryPresets());

    // Categories are adjacent and in menu order, with their sizes.
    std::vector<std::pair<std::string, int>> groups;
    // A new group opens whenever the category differs from the previous preset's, so a category
    // that came back later would form a second group and fail, even with the right totals. The
    // expected sizes add up to the 21 presets: 3 + 4 + 5 + 2 + 3 + 4.
    for (const auto& preset : presets)
    {
        if (groups.empty() || groups.back().first != preset.category)
            groups.emplace_back (preset.category, 0);
        ++groups.back().second;
    }

    const std::vector<std::pair<std::string, int>> expectedGroups {
        { "Start", 3 }, { "Vocals", 4 }, { "Drums", 5 }, { "Bass", 2 }, { "Mix bus", 3 }, { "Instruments", 4 }
    };
    EXPECT_EQ (groups, expectedGroups);

    std::set<std::string> names;
    for (const auto& preset : presets)
        EXPECT_TRUE (names.insert (preset.name).second) << "duplicate " << preset.name;

    EXPECT_STREQ (presets.front().name, "Init");
    EXPECT_STREQ (presets.back().name, "Lead synth: forward");

    for (const auto& preset : presets)
    {
        for (size_t i = 0; i < preset.values.size(); ++i)
        {
            const auto& id = parameterIds()[(int) presetParameterIndices[i]];
            const auto* parameter = processor.apvts.getParameter (id);
            const auto value = preset.values[i];
            const auto& range = parameter->getNormalisableRange();

            EXPECT_GE (value, range.start) << preset.name << " " << id;
            EXPECT_LE (value, range.end) << preset.name << " " << id;
            // Snapping must leave the value where it is, within gtest's few-ULP float tolerance; a
            // value between two steps of the range would move.
            EXPECT_FLOAT_EQ (range.snapToLegalValue (value), value) << preset.name << " off the grid";

            if (&preset == &presets.front())
            {
                // This processor was never edited, so its raw values are the defaults, and Init
                // has to match them exactly.
                EXPECT_EQ (value, processor.apvts.getRawParameterValue (id)->load()) << "Init differs from the default of " << id;
            }
        }
    }
}

/** Records what a host and an editor would see of a preset change, in order. */
struct ChangeLog : juce::AudioProcessorListener, juce::ValueTree::Listener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { events.push_back ("value " + std::to_string (index)); }
    // Pure virtual in JUCE, so it needs a body; general change notices stay out of the log.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.push_back ("begin " + std::to_string (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.push_back ("end " + std::to_string (index)); }
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        // A ValueTree listener hears changes in child trees too, so other properties are filtered
        // out here.
        if (property == presetProperty)
            events.push_back ("name " + tree[property].toString().toStdString());
    }

    std::vector<std::string> events;
};

class ApplyPreset : public testing::TestWithParam<int> {};

TEST_P (ApplyPreset, SetsEveryParameterInItsOwnGestureThenTheName)
{
    const auto index = GetParam();
    const auto& preset = factoryPresets()[(size_t) index];

    Processor processor;
    processor.applyPreset (index == 0 ? 1 : 0); // start from a different preset
    ChangeLog log;
    processor.addListener (&log);
    processor.apvts.state.addListener (&log);

    processor.applyPreset (index);

    // For a parameter index 4 this expects "begin 4", "value 4", "end 4", in table order and also
    // when the value equals the one before. The name comes last, so whoever reacts to it finds
    // every value in place.
    std::vector<std::string> expected;
    for (const auto i : presetParameterIndices)
        for (const auto* event : { "begin ", "value ", "end " })
            expected.push_back (event + std::to_string ((int) i));
    expected.push_back (std::string ("name ") + preset.name);

    EXPECT_EQ (log.events, expected);
    EXPECT_EQ (processor.getCurrentPresetName(), preset.name);

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        const auto& id = parameterIds()[(int) presetParameterIndices[i]];
        EXPECT_EQ (processor.apvts.getRawParameterValue (id)->load(), preset.values[i]) << preset.name << " " << id;
    }

    // The log is declared after the processor and so is destroyed first; it has to be unregistered
    // before that.
    processor.apvts.state.removeListener (&log);
    processor.removeListener (&log);
}

// The end of Range is exclusive: indices 0 to 20.
INSTANTIATE_TEST_SUITE_P (EveryPreset, ApplyPreset, testing::Range (0, 21));

TEST (ApplyPreset, IndicesOutsideTheBankChangeAndNotifyNothing)
{
    Processor processor;
    processor.applyPreset (5);
    test::setParameter (processor, "cp_threshold", -3.0f);

    ChangeLog log;
    processor.addListener (&log);
    processor.apvts.state.addListener (&log);

    // One below the bank, one past its last index 20, one far out, and the smallest int, which
    // cannot be negated without overflow.
    for (const auto index : { -1, 21, 1000, std::numeric_limits<int>::min() })
        processor.applyPreset (index);

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (processor.getCurrentPresetName(), "Vocal: parallel air");
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_threshold")->load(), -3.0f); // name kept after an edit

    processor.apvts.state.removeListener (&log);
    processor.removeListener (&log);
}

TEST (Programs, HostSeesOneProgramNamedDefault)
{
    Processor processor;
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    for (const auto index : { 0, 1, 7, -1 })
        EXPECT_EQ (processor.getProgramName (index), "Default");

    // Neither call may have an effect: choosing a program must not load a factory preset, and a
    // new name must not stick.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Mine");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
}

} // namespace
} // namespace cp
