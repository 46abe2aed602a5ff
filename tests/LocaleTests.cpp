// Projects and presets under a locale with a decimal comma, as a host that takes its locale from
// the user's environment runs the plug-in: numbers read and write the same as under "C".

#include "editor/EditorScale.h"
#include "plugin/Processor.h"
#include "state/NumberText.h"
#include "state/PresetFile.h"
#include "support/CommaLocale.h"
#include "support/TemporaryFolder.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <functional>

namespace cp
{
namespace
{

using test::parameterValues;
using test::saveState;

// The fixture looks up a comma locale once per test, and `underComma` puts it in force for a
// single callable. Whatever a test does outside `underComma` is its reference result, so each
// comparison sets one side against the other.
class UnderACommaLocale : public testing::Test
{
protected:
    void SetUp() override
    {
        name = test::CommaLocale::installedName();

        // Skipping here also keeps the test body from running, so `underComma` can dereference
        // `name` without checking it again.
        if (! name.has_value())
            GTEST_SKIP() << "no locale with a decimal comma is installed (scripts/install-deps.sh makes de_DE.UTF-8)";
    }

    /** Runs `work` under the comma locale and checks that the locale really was in force. */
    template <typename Work>
    auto underComma (Work&& work)
    {
        // The guard is a local, so the result of `work` is complete before the guard is destroyed.
        // The result comes back by value and can be compared outside the locale.
        test::CommaLocale locale (*name);
        // A fatal ASSERT returns nothing and would not compile in a function that returns the
        // result of `work`.
        EXPECT_EQ (test::CommaLocale::decimalPoint(), ',');
        return work();
    }

    /** The case a user in Germany lost: fractional values saved by the plug-in. */
    static void setFractionalValues (Processor& processor)
    {
        // Fractions are what a locale can damage: a parser expecting a comma stops at the point
        // and reads "-20.5" as -20. Unlike the other values, -3.7 has no exact binary form, so it
        // also shows up digits lost in writing.
        test::setParameter (processor, "cp_threshold", -20.5f);
        test::setParameter (processor, "cp_ratio", 4.5f);
        test::setParameter (processor, "cp_attack", 12.5f);
        test::setParameter (processor, "cp_output", -3.7f);
        // The scale goes straight into the state tree, not through a parameter, so tests have to
        // read it back separately.
        EditorScale::write (processor.apvts.state, 1.25);
    }

    std::optional<std::string> name;
};

TEST_F (UnderACommaLocale, AStateRestoresBitIdenticallyWhicheverLocaleSavedOrRestoresIt)
{
    Processor original;
    setFractionalValues (original);
    const auto expected = parameterValues (original);
    // Checks the starting point: had the setter rounded the value, both sides of the later
    // comparisons could agree on the wrong number.
    ASSERT_EQ (original.apvts.getRawParameterValue ("cp_threshold")->load(), -20.5f);

    const auto savedUnderC = saveState (original);
    const auto savedUnderComma = underComma ([&] { return saveState (original); });
    EXPECT_EQ (savedUnderComma, savedUnderC) << "the saved bytes depend on the locale";

    const auto restoreIn = [] (const juce::MemoryBlock& block)
    {
        // A new processor for each restore means the values can't be left over from `original`. It
        // is on the heap because a processor can't be copied out of the lambda.
        auto processor = std::make_unique<Processor>();
        processor->setStateInformation (block.getData(), (int) block.getSize());
        return processor;
    };

    // Saved under "C", opened under the comma; and the other way round.
    const auto openedUnderComma = underComma ([&] { return restoreIn (savedUnderC); });
    const auto openedUnderC = restoreIn (savedUnderComma);

    // Raw pointers, because an initializer list copies its elements and a `unique_ptr` can't be
    // copied.
    for (const auto* opened : { openedUnderComma.get(), openedUnderC.get() })
    {
        EXPECT_EQ (parameterValues (*opened), expected);
        EXPECT_EQ (opened->apvts.getRawParameterValue ("cp_threshold")->load(), -20.5f);
        EXPECT_EQ (opened->apvts.getRawParameterValue ("cp_ratio")->load(), 4.5f);
        EXPECT_EQ (opened->apvts.getRawParameterValue ("cp_attack")->load(), 12.5f);
        EXPECT_EQ (EditorScale::read (opened->apvts.state), 1.25);
    }

    // Closes the loop: restoring and saving again, both under the comma, has to give the first
    // bytes, so repeated sessions don't drift.
    EXPECT_EQ (underComma ([&] { return saveState (*openedUnderComma); }), savedUnderC);
}

TEST_F (UnderACommaLocale, AStateFromTheFirstReleaseRestoresItsFractionalValues)
{
    // 1.0.0 saved the parameters and the preset's name, nothing else.
    const auto xml = juce::XmlDocument::parse (R"(<QRWCompressor preset="Vocal: upfront">
        <PARAM id="cp_threshold" value="-20.5"/><PARAM id="cp_ratio" value="4.5"/><PARAM id="cp_attack" value="12.5"/>
        <PARAM id="cp_release" value="87.0"/><PARAM id="cp_knee" value="4.7"/><PARAM id="cp_makeup" value="1.5"/>
        <PARAM id="cp_auto" value="0"/><PARAM id="cp_mix" value="62.0"/><PARAM id="cp_sidechain" value="80"/>
        <PARAM id="cp_color" value="1"/><PARAM id="cp_output" value="-2.2"/></QRWCompressor>)");
    ASSERT_NE (xml, nullptr);
    juce::MemoryBlock stored;
    // Wraps the XML in JUCE's binary form, since `setStateInformation` takes a block as a host
    // would hand it over.
    juce::AudioProcessor::copyXmlToBinary (*xml, stored);

    Processor underC;
    underC.setStateInformation (stored.getData(), (int) stored.getSize());

    Processor processor;
    underComma ([&] { processor.setStateInformation (stored.getData(), (int) stored.getSize()); return 0; });

    // Leaves out `cp_auto`, `cp_sidechain` and `cp_color`, whose stored values are whole numbers.
    // The comparison with `underC` below takes in the full set, exactly and not within float
    // tolerance.
    const std::vector<std::pair<const char*, float>> expected {
        { "cp_threshold", -20.5f }, { "cp_ratio", 4.5f }, { "cp_attack", 12.5f }, { "cp_release", 87.0f },
        { "cp_knee", 4.7f }, { "cp_makeup", 1.5f }, { "cp_mix", 62.0f }, { "cp_output", -2.2f } };

    for (const auto& [id, value] : expected)
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (id)->load(), value) << id;

    EXPECT_EQ (parameterValues (processor), parameterValues (underC));
    EXPECT_EQ (processor.getCurrentPresetName(), "Vocal: upfront");
}

TEST_F (UnderACommaLocale, PresetFilesAreWrittenAndReadTheSame)
{
    test::TemporaryFolder folder;
    Processor processor;
    setFractionalValues (processor);
    const auto parameters = presetParametersOf (processor.apvts);
    // `values[i]` belongs to `parameters[i]`; the loop below relies on this shared order.
    const Preset preset { "Comma", currentValuesOf (parameters) };

    const auto fileUnderC = folder.get().getChildFile ("c.qrwpreset");
    const auto fileUnderComma = folder.get().getChildFile ("comma.qrwpreset");
    ASSERT_TRUE (PresetFile::write (preset, parameters, fileUnderC).wasOk());
    ASSERT_TRUE (underComma ([&] { return PresetFile::write (preset, parameters, fileUnderComma); }).wasOk());

    EXPECT_EQ (fileUnderComma.loadFileAsString(), fileUnderC.loadFileAsString());
    // Equal files alone would also pass if both held a comma, so this pins the text itself.
    EXPECT_TRUE (fileUnderC.loadFileAsString().contains ("value=\"-20.5 dB\""));

    // Two files, each read under both locales, cover the four pairings of writer and reader.
    for (const auto& file : { fileUnderC, fileUnderComma })
    {
        const auto readUnderComma = underComma ([&] { return PresetFile::read (file, parameters); });
        const auto readUnderC = PresetFile::read (file, parameters);
        ASSERT_TRUE (readUnderComma.isValid()) << readUnderComma.problem;

        // What a preset restores is the parameters' values.
        for (size_t i = 0; i < numPresetParameters; ++i)
        {
            // The file holds display text, which may be rounded. `convertTo0to1` snaps to the
            // parameter's legal values first, so both sides are compared as the parameter would
            // take them.
            const auto expected = parameters[i]->convertTo0to1 (preset.values[i]);
            EXPECT_EQ (parameters[i]->convertTo0to1 (readUnderComma.preset.values[i]), expected) << parameters[i]->getParameterID();
            EXPECT_EQ (readUnderComma.preset.values[i], readUnderC.preset.values[i]) << parameters[i]->getParameterID();
        }
    }
}

TEST_F (UnderACommaLocale, NumbersReadAndWriteWithADecimalPoint)
{
    // The expectations sit inside the callable because the locale is in force only while it runs.
    underComma ([]
    {
        EXPECT_EQ (NumberText::readFinite (juce::String ("-20.5")), -20.5);
        EXPECT_EQ (NumberText::readFinite (juce::String ("+1e-3")), 0.001);
        // The comma form is refused even where the locale would accept it, instead of being cut
        // short to -20.
        EXPECT_EQ (NumberText::readFinite (juce::String ("-20,5")), std::nullopt);
        EXPECT_EQ (NumberText::shortest (4.5f), "4.5");
        EXPECT_EQ (NumberText::shortest (-20.5), "-20.5");
        return 0;
    });
}

// Needs no fixture, so it runs even where no comma locale is installed.
TEST (NumberText, ReadsOnlyAWholeFiniteNumber)
{
    // An empty `number` means the text must be refused.
    struct Case { const char* text; std::optional<double> number; };

    // The whole text has to be the number: a space on either side or a trailing unit refuses it.
    // One leading plus is allowed, a second sign is not. "1e999" is well formed but too large for
    // a double, so it gives no number rather than infinity.
    for (const auto& [text, number] : std::initializer_list<Case> {
             { "-20.5", -20.5 }, { "12", 12.0 }, { "+4.5", 4.5 }, { "1e3", 1000.0 }, { ".5", 0.5 },
             { "", std::nullopt }, { " 1", std::nullopt }, { "1 ", std::nullopt }, { "3 dB", std::nullopt },
             { "+-1", std::nullopt }, { "++1", std::nullopt }, { "nan", std::nullopt }, { "inf", std::nullopt },
             { "1e999", std::nullopt }, { "0x10", std::nullopt }, { "1,5", std::nullopt } })
        EXPECT_EQ (NumberText::readFinite (juce::String (text)), number) << "'" << text << "'";
}

} // namespace
} // namespace cp
