/*
 * Checks what a processor makes of saved state: its own blocks, foreign or damaged ones, documents
 * with missing or repeated entries, and values out of range. Most tests write a document as XML
 * text, wrap it in the framework's binary block, hand it to setStateInformation and then read back
 * the raw parameter values and the preset name. Where a restore should be refused or should fill
 * in defaults, the processor is first moved away from those defaults, so that an untouched one
 * cannot pass by accident.
 */
#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace cp
{
namespace
{

using test::parameterValues;
using test::saveState;

// The text must be something JUCE's parser accepts, because parseXML gives a null pointer
// otherwise. Damage below the XML level is therefore made on the bytes of a valid block instead.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

/** A processor moved away from its defaults, with a preset name of its own. */
struct EditedProcessor : testing::Test
{
    EditedProcessor()
    {
        // The preset goes first, so that the two edits land on top of it: the name stays the
        // preset's while the values are no longer its own.
        processor.applyPreset (11);
        test::setParameter (processor, "cp_threshold", -33.3f);
        test::setParameter (processor, "cp_output", 4.5f);
        // Taken last, so that the snapshot includes both edits.
        before = parameterValues (processor);
    }

    // The floats are compared exactly: a refused block may not even nudge a value.
    void expectUnchanged()
    {
        EXPECT_EQ (parameterValues (processor), before);
        EXPECT_EQ (processor.getCurrentPresetName(), "Room mic: crush");
    }

    Processor processor;
    std::vector<float> before;
};

TEST_F (EditedProcessor, SaveAndRestoreReproducesEverything)
{
    const auto saved = saveState (processor);

    // The framework's XML-in-binary block: magic, length, text and a terminating zero.
    const auto* bytes = static_cast<const uint8_t*> (saved.getData());
    // Nine bytes are the overhead alone: four of magic, four of length and the closing zero. The
    // assertion stops the test before the reads below could run past a shorter block.
    ASSERT_GT (saved.getSize(), 9u);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    // The length counts the text only, without the header or the closing zero.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), saved.getSize() - 9);
    EXPECT_EQ (bytes[saved.getSize() - 1], 0);

    Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (parameterValues (restored), before);
    EXPECT_EQ (restored.getCurrentPresetName(), "Room mic: crush");
    // Saving the restored processor gives the same bytes, so repeated saves and loads do not
    // drift.
    EXPECT_EQ (saveState (restored), saved);
}

TEST_F (EditedProcessor, BlocksThatAreNotOursChangeNothing)
{
    Processor fresh;
    const auto valid = saveState (fresh);
    std::vector<juce::MemoryBlock> rejected;

    rejected.emplace_back (valid.getData(), 8);                          // header only
    rejected.emplace_back (valid.getData(), 3);
    rejected.emplace_back();                                             // empty

    auto noMagic = valid;
    // The magic is stored low byte first, so this turns 0x56 into 0x58 and leaves the length and
    // text valid.
    static_cast<char*> (noMagic.getData())[0] = 'X';
    rejected.push_back (noMagic);

    // The length field still promises the whole text: of 40 bytes, 8 are header and only 32 are
    // text.
    for (const auto size : { 9, 40, 200 })                               // truncated XML
        rejected.emplace_back (valid.getData(), (size_t) size);

    auto invalidText = valid;                                            // not UTF-8: 0xff bytes
    // Offset 16 is eight bytes into the text, so the header stays intact and only the text is bad.
    std::fill_n (static_cast<unsigned char*> (invalidText.getData()) + 16, 100, (unsigned char) 0xff);
    rejected.push_back (invalidText);

    // Well formed and correctly wrapped, but with another root element. Its -40 would show against
    // the edited threshold of -33.3.
    rejected.push_back (blockFromXml ("<OtherPlugin preset=\"Init\"><PARAM id=\"cp_threshold\" value=\"-40\"/></OtherPlugin>"));

    // The fixed seed gives the same twenty blocks on every run. The range excludes its end, so
    // sizes run from 1 to 599.
    juce::Random random (99);
    for (int i = 0; i < 20; ++i)
    {
        juce::MemoryBlock noise ((size_t) random.nextInt ({ 1, 600 }));
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        rejected.push_back (noise);
    }

    // One processor takes all the blocks in turn without a reset, so a change let in by one would
    // also fail the checks after it.
    for (const auto& block : rejected)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        expectUnchanged();
    }
}

// The fixture starts out named "Room mic: crush", so "Init" shows that the old name is replaced,
// not kept.
TEST_F (EditedProcessor, RestoredTreeWithoutANameReportsInit)
{
    const auto block = blockFromXml ("<QRWCompressor><PARAM id=\"cp_ratio\" value=\"5\"/></QRWCompressor>");
    processor.setStateInformation (block.getData(), (int) block.getSize());

    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_ratio")->load(), 5.0f);
}

// presetValues lists its numbers in the order of the first eleven PARAM elements and agrees with
// them, which is why the preset starts unmodified. The external key and listen switches are not
// among them.
TEST (RestoredState, AProjectFromBeforeTheStereoAndTimeControlsOpensWithTheirDefaultsUnmodified)
{
    // Saved by the release before them: thirteen parameters, a user preset's eleven recorded values
    // and a B slot of its kind. A processor moved away from the new controls' defaults takes it.
    const auto block = blockFromXml (
        "<QRWCompressor preset=\"Glue\" presetFile=\"Drums/Glue.qrwpreset\" presetValues=\"-18 2 30 120 6 0 1 100 90 2 0\">"
        "<PARAM id=\"cp_threshold\" value=\"-18.0\"/><PARAM id=\"cp_ratio\" value=\"2.0\"/><PARAM id=\"cp_attack\" value=\"30.0\"/>"
        "<PARAM id=\"cp_release\" value=\"120.0\"/><PARAM id=\"cp_knee\" value=\"6.0\"/><PARAM id=\"cp_makeup\" value=\"0.0\"/>"
        "<PARAM id=\"cp_auto\" value=\"1.0\"/><PARAM id=\"cp_mix\" value=\"100.0\"/><PARAM id=\"cp_sidechain\" value=\"90.0\"/>"
        "<PARAM id=\"cp_color\" value=\"2.0\"/><PARAM id=\"cp_output\" value=\"0.0\"/><PARAM id=\"cp_sc_external\" value=\"0.0\"/>"
        "<PARAM id=\"cp_sc_listen\" value=\"0.0\"/>"
        "<AB active=\"A\"><QRWPreset formatVersion=\"1\" pluginVersion=\"1.0.0\" name=\"Kick: punch\">"
        "<PARAM id=\"cp_threshold\" value=\"-20 dB\"/></QRWPreset></AB></QRWCompressor>");

    Processor processor;
    for (const auto& [id, value] : { std::pair { "cp_link", 30.0f }, { "cp_channels", 1.0f }, { "cp_detector", 1.0f }, { "cp_lookahead", 5.0f } })
        test::setParameter (processor, id, value);

    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto expectDefaults = [&processor] (const char* where)
    {
        EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_link")->load(), 100.0f) << where;
        EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_channels")->load(), 0.0f) << where;
        EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_detector")->load(), 0.0f) << where;
        EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_lookahead")->load(), 0.0f) << where;
    };

    expectDefaults ("A");
    EXPECT_EQ (processor.getCurrentPresetName(), "Glue");

    // The eleven recorded values are the preset's, with the new four at their defaults: an edit
    // marks it modified, and undoing the edit clears the mark.
    EXPECT_FALSE (processor.isPresetModified());
    test::setParameter (processor, "cp_lookahead", 2.0f);
    EXPECT_TRUE (processor.isPresetModified());
    test::setParameter (processor, "cp_lookahead", 0.0f);
    EXPECT_FALSE (processor.isPresetModified());

    processor.selectSlot (Processor::Slot::b);
    expectDefaults ("B");
    // Slot A holds -18, so -20 proves that B was really loaded; the defaults alone would look the
    // same in both slots.
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_threshold")->load(), -20.0f);
}

// The first knee value, "0ain", is no number, so the knee falls back to 6 instead of taking the
// later 150. The second element counts as cp_attack at 1.0, so the ratio keeps its default of 3,
// not 12.
TEST (RestoredState, RepeatedAttributesKeepTheFirstThroughLaterSaves)
{
    // A damaged document that repeats attributes: the first of each counts, now and after the
    // project is saved and opened again.
    const auto block = blockFromXml ("<QRWCompressor preset=\"Kick: punch\" preset=\"Nope\">"
                                     "<PARAM id=\"cp_knee\" value=\"0ain\" value=\"150\"/>"
                                     "<PARAM id=\"cp_attack\" value=\"1.0\" id=\"cp_ratio\" value=\"12\"/>"
                                     "</QRWCompressor>");
    Processor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    Processor reopened;
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());

    for (auto* restored : { &processor, &reopened })
    {
        EXPECT_EQ (restored->apvts.getRawParameterValue ("cp_knee")->load(), 6.0f);
        EXPECT_EQ (restored->apvts.getRawParameterValue ("cp_attack")->load(), 1.0f);
        EXPECT_EQ (restored->apvts.getRawParameterValue ("cp_ratio")->load(), 3.0f);
        EXPECT_EQ (restored->getCurrentPresetName(), "Kick: punch");
    }
}

struct CraftedValue { const char* id; const char* stored; float restored; };
// Lets GoogleTest print a case as id=text in its messages.
std::ostream& operator<< (std::ostream& os, const CraftedValue& c) { return os << c.id << "=" << c.stored; }

class CraftedState : public testing::TestWithParam<CraftedValue> {};

TEST_P (CraftedState, RestoredValuesStayFiniteAndInRange)
{
    const auto& c = GetParam();
    const auto block = blockFromXml (juce::String ("<QRWCompressor preset=\"Snare: snap\"><PARAM id=\"") + c.id
                                     + "\" value=\"" + c.stored + "\"/></QRWCompressor>");
    Processor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());

    const auto value = processor.apvts.getRawParameterValue (c.id)->load();
    EXPECT_EQ (value, c.restored);
    EXPECT_EQ (processor.getCurrentPresetName(), "Snare: snap");

    // The audio path stays finite with whatever was restored.
    const auto input = test::noise (1.0f, 2048);
    // Four blocks of 512 samples; both channels get the same noise, and the left output is
    // checked.
    const auto output = test::processInBlocks (processor, { input, input }, 512);
    for (const auto sample : output.left)
        ASSERT_TRUE (std::isfinite (sample));
}

// Finite numbers are clamped, so 1e30 gives the top ratio of 20, while 1e999 overflows to infinity
// and gives the default. The whole text must be a number: "3 dB" yields the default knee of 6, not
// 3.
INSTANTIATE_TEST_SUITE_P (ClampedOrDefaulted, CraftedState, testing::Values (
    CraftedValue { "cp_threshold", "-30.5", -30.5f },    // an ordinary value
    CraftedValue { "cp_threshold", "-1e9", -48.0f },     // clamped
    CraftedValue { "cp_ratio", "1e30", 20.0f },
    CraftedValue { "cp_ratio", "0", 1.0f },
    CraftedValue { "cp_release", "99999", 1500.0f },
    CraftedValue { "cp_color", "7", 2.0f },
    CraftedValue { "cp_auto", "-3", 0.0f },
    CraftedValue { "cp_threshold", "nan", -18.0f },      // not finite: the default
    CraftedValue { "cp_ratio", "inf", 3.0f },
    CraftedValue { "cp_attack", "-inf", 10.0f },
    CraftedValue { "cp_release", "1e999", 150.0f },
    CraftedValue { "cp_mix", "loud", 100.0f },           // not a number: the default
    CraftedValue { "cp_output", "", 0.0f },
    CraftedValue { "cp_knee", "3 dB", 6.0f }));

} // namespace
} // namespace cp
