// User presets: the file format and its defence, names that must stay inside the preset folder,
// the folder's listing, the default for new instances and the A/B comparison.

#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "state/PresetLibrary.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <sys/stat.h>

namespace cp
{
namespace
{

/** The normalised values of the preset parameters: what the host and the audio thread see. */
std::vector<float> normalisedValues (Processor& processor)
{
    std::vector<float> values;

    // The order is that of presetParametersOf, so results from two processors line up element by
    // element. The tests compare these vectors with exact float equality, which means a value that
    // is off by its last bit fails.
    for (const auto* parameter : presetParametersOf (processor.apvts))
        values.push_back (parameter->getValue());

    return values;
}

// Takes the host's route: the plain value is converted to 0..1, which also snaps it to the
// parameter's legal steps and range, and the listeners are then notified. The value read back may
// therefore differ slightly from plainValue.
void setValue (Processor& processor, ParameterIndex index, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (parameterIds()[(int) index]);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// Reads the plain value the parameter tree publishes, in the parameter's own units. A switch reads
// as 0 or 1 and a choice as its index, for example 2 for "Tape".
float valueOf (Processor& processor, ParameterIndex index)
{
    return processor.apvts.getRawParameterValue (parameterIds()[(int) index])->load();
}

// Member order matters here. The folder comes from home, the library from the folder and the
// parameters from the processor, so each must be declared after what it is built from. Destruction
// runs in reverse, so the processor is gone before the temporary folder is.
class UserPresets : public ::testing::Test
{
protected:
    test::TemporaryFolder home;
    // getChildFile names a path and creates nothing on disk. A test that writes a file here
    // without the library has to create the folder first, as writeText does.
    juce::File folder = home.get().getChildFile ("Presets");
    PresetLibrary library { folder };
    Processor processor;
    // These point into this fixture's processor. A test with a second Processor must fetch that
    // one's own set, or it would read ranges and values from the wrong instance.
    PresetParameters parameters = presetParametersOf (processor.apvts);

    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = folder.getChildFile (relativePath);
        // The relative path may name sub-folders, such as "Vocals/Back/Oohs.qrwpreset".
        // createDirectory makes the missing parents too, so one call is enough at any depth.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }
};

//==============================================================================
TEST_F (UserPresets, EveryFactoryPresetSavedAndLoadedBackGivesBitIdenticalValues)
{
    for (int i = 0; i < (int) factoryPresets().size(); ++i)
    {
        processor.applyPreset (i);
        const auto expected = normalisedValues (processor);
        // Factory names may contain a colon, which PresetName refuses. "Drum bus: parallel smash"
        // is therefore saved in a file called "Drum bus - parallel smash", while the name stored
        // inside the file keeps its colon.
        const auto file = library.fileFor (PresetName::check (juce::String (factoryPresets()[(size_t) i].name).replace (":", " -")));

        ASSERT_TRUE (library.save ({ processor.getCurrentPresetName(), currentValuesOf (parameters) }, parameters, file).wasOk());

        // A new instance holds none of the preset's values, so a match below can come from the
        // file alone and not from what applyPreset left behind.
        Processor fresh;
        const auto read = PresetFile::read (file, presetParametersOf (fresh.apvts));
        ASSERT_TRUE (read.isValid()) << read.problem;
        fresh.applyUserPreset (read.preset, library.relativePathOf (file));

        EXPECT_EQ (normalisedValues (fresh), expected) << factoryPresets()[(size_t) i].name;
        // The name comes back with its colon, so it is read from the file's content and not
        // derived from the file name.
        EXPECT_EQ (fresh.getCurrentPresetName(), factoryPresets()[(size_t) i].name);
        EXPECT_FALSE (fresh.isPresetModified());
    }
}

TEST_F (UserPresets, AFileEditedByHandLoadsAsWritten)
{
    // Between them the entries cover a unit after a space, a ratio written as "6:1", a bare number
    // padded with spaces, a unit in the wrong case, a leading plus sign, a switch given as a word
    // and a choice given by name.
    const auto file = writeText ("By hand.qrwpreset", R"(<?xml version="1.0" encoding="UTF-8"?>
<QRWPreset formatVersion="1" pluginVersion="1.0.0" name="By hand">
  <PARAM id="cp_threshold" value="-23.5 dB"/>
  <PARAM id="cp_ratio" value="6:1"/>
  <PARAM id="cp_attack" value="12 ms"/>
  <PARAM id="cp_release" value="  400  "/>
  <PARAM id="cp_knee" value="3 DB"/>
  <PARAM id="cp_makeup" value="+2.5 dB"/>
  <PARAM id="cp_auto" value="off"/>
  <PARAM id="cp_mix" value="75 %"/>
  <PARAM id="cp_sidechain" value="120 Hz"/>
  <PARAM id="cp_color" value="Tape"/>
  <PARAM id="cp_output" value="-1.5 dB"/>
</QRWPreset>)");

    const auto read = PresetFile::read (file, parameters);
    ASSERT_TRUE (read.isValid()) << read.problem;
    EXPECT_EQ (read.preset.name, "By hand");

    // A file of the first release: the parameters added since take their defaults.
    const PresetValues expected { -23.5f, 6.0f, 12.0f, 400.0f, 3.0f, 2.5f, 0.0f, 75.0f, 120.0f, 2.0f, -1.5f,
                                  100.0f, 0.0f, 0.0f, 0.0f };
    // The comparison is exact and in parameter order: the first eleven values stand in the file,
    // with "off" read as 0 and "Tape" as index 2, and the last four are the defaults 100, 0, 0 and
    // 0.
    EXPECT_EQ (read.preset.values, expected);

    processor.applyUserPreset (read.preset, library.relativePathOf (file));
    // The ratio has been through the 0..1 form and back, which can cost a rounding step, so it is
    // compared with a small tolerance. The choice and the switch are whole numbers and must match
    // exactly.
    EXPECT_FLOAT_EQ (valueOf (processor, ratioIndex), 6.0f);
    EXPECT_EQ (valueOf (processor, colourIndex), 2.0f);
    EXPECT_EQ (valueOf (processor, autoMakeupIndex), 0.0f);
}

TEST_F (UserPresets, TheWrittenFileIsReadableXmlInRealUnits)
{
    const auto file = folder.getChildFile ("Readable.qrwpreset");
    processor.applyPreset (8); // "Drum bus: parallel smash": Warm, 35 % mix
    ASSERT_TRUE (library.save ({ "Readable", currentValuesOf (parameters) }, parameters, file).wasOk());

    const auto xml = juce::XmlDocument::parse (file);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "QRWPreset");
    EXPECT_EQ (xml->getIntAttribute ("formatVersion"), 1);
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), JucePlugin_VersionString);
    EXPECT_EQ (xml->getStringAttribute ("name"), "Readable");
    // One child for each preset parameter and no others. A parameter added to the preset set has
    // to be written too, or this count fails.
    EXPECT_EQ (xml->getNumChildElements(), (int) numPresetParameters);

    // For IDs the file is known to hold: the child that is found is dereferenced at once. An ID
    // that should be absent is looked up directly, as the last check of this test does.
    const auto valueOfId = [&xml] (const char* id) { return xml->getChildByAttribute ("id", id)->getStringAttribute ("value"); };
    EXPECT_EQ (valueOfId ("cp_threshold"), "-35 dB");
    EXPECT_EQ (valueOfId ("cp_ratio"), "10:1");
    EXPECT_EQ (valueOfId ("cp_attack"), "1 ms");
    EXPECT_EQ (valueOfId ("cp_mix"), "35 %");
    EXPECT_EQ (valueOfId ("cp_color"), "Warm");
    EXPECT_EQ (valueOfId ("cp_auto"), "On");
    EXPECT_EQ (xml->getChildByAttribute ("id", "cp_sc_external"), nullptr) << "the side-chain switches belong to the session";
}

TEST_F (UserPresets, ValuesAreWrittenAsTheShortestTextThatReadsBackToTheSameValue)
{
    // One parameter, the plain value to set on it and the exact text expected in the file, unit
    // included.
    struct Case { ParameterIndex index; float set; const char* text; };

    // Values as a knob or a host leaves them, on the display's grid and off it: the short form.
    for (const auto& [index, set, text] : std::initializer_list<Case> {
             { ratioIndex, 2.3f, "2.3:1" }, { attackIndex, 3.1f, "3.1 ms" }, { thresholdIndex, -20.5f, "-20.5 dB" },
             { attackIndex, 12.5f, "12.5 ms" }, { ratioIndex, 17.9f, "17.9:1" }, { releaseIndex, 87.0f, "87 ms" },
             { kneeIndex, 0.1f, "0.1 dB" }, { outputIndex, -0.1f, "-0.1 dB" }, { outputIndex, 0.0f, "0 dB" },
             { mixIndex, 33.0f, "33 %" }, { makeupIndex, 23.9f, "23.9 dB" } })
    {
        setValue (processor, index, set);
        const auto& parameter = *parameters[(size_t) index];
        // The value is read back from the processor instead of using the one in the table, because
        // the trip through 0..1 can leave the float a hair away from, say, 2.3. The text must
        // still be "2.3:1" and not a long string of digits.
        const auto written = PresetFile::valueToText (parameter, valueOf (processor, index));

        EXPECT_EQ (written, text);
        // Equality is asked of the normalised value, the form the parameter stores. Reading the
        // short text must land on the very same float there, so saving and loading cannot mark a
        // preset as modified.
        EXPECT_EQ (parameter.convertTo0to1 (PresetFile::textToValue (parameter, written)), parameter.getValue()) << written;
    }

    // Anywhere in every range, as automation leaves them, and values a person typed between the
    // steps: each written text reads back to exactly the value it was written from.
    juce::Random random (29);

    for (int i = 0; i < 3000; ++i)
    {
        // The fixed seed gives the same sequence on each run, so a failure can be repeated. Adding
        // or removing a draw in this loop changes all the values after it.
        const auto& parameter = *parameters[(size_t) random.nextInt ((int) numPresetParameters)];

        // Switches and choices are written as words, which the table tests cover. A skipped draw
        // still uses up its turn, so fewer than 3000 values are checked.
        if (parameter.isDiscrete() || parameter.isBoolean())
            continue;

        const auto& range = parameter.getNormalisableRange();
        // Even turns pick a position in 0..1, so they follow the range's skew and are snapped to
        // its steps. Odd turns spread evenly over the plain range and fall between the steps as
        // well.
        const auto value = i % 2 == 0 ? parameter.convertFrom0to1 (random.nextFloat())
                                      : range.start + (range.end - range.start) * random.nextFloat();
        const auto written = PresetFile::valueToText (parameter, value);

        ASSERT_EQ (parameter.convertTo0to1 (PresetFile::textToValue (parameter, written)), parameter.convertTo0to1 (value))
            << parameter.getParameterID() << " " << value << " written " << written;
    }
}

//==============================================================================
struct HostileName
{
    // UTF-8 bytes, decoded with fromUTF8 before the check, so that names outside ASCII arrive
    // intact.
    const char* typed;
    const char* savedAs; ///< the file name it is saved under, or nullptr when it is refused
    // Must be set wherever savedAs is nullptr, since the test then searches the message for it. It
    // is not looked at for accepted names.
    const char* problem; ///< a part of the message when refused
};

class HostileNames : public UserPresets, public ::testing::WithParamInterface<HostileName>
{
};

TEST_P (HostileNames, AreRefusedOrSavedInsideTheFolder)
{
    const auto& [typed, savedAs, problem] = GetParam();
    // Created even for names that are refused and save nothing, so that the count at the end finds
    // exactly one entry in the parent in both cases.
    folder.createDirectory();
    const auto name = PresetName::check (juce::String::fromUTF8 (typed));

    if (savedAs == nullptr)
    {
        EXPECT_FALSE (name.isValid()) << typed;
        EXPECT_TRUE (name.problem.contains (problem)) << name.problem;
    }
    else
    {
        ASSERT_TRUE (name.isValid()) << name.problem;
        const auto file = library.fileFor (name);
        ASSERT_TRUE (library.save ({ name.name, currentValuesOf (parameters) }, parameters, file).wasOk());
        // The file's direct parent must be the preset folder itself, so a name can neither climb
        // out of it nor open a sub-folder.
        EXPECT_EQ (file.getParentDirectory(), folder);
        EXPECT_EQ (file.getFileName(), juce::String::fromUTF8 (savedAs));
        EXPECT_TRUE (PresetFile::read (file, parameters).isValid());
    }

    // Nothing anywhere but in the preset folder: its parent holds the folder alone.
    EXPECT_EQ (home.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 1);
    // The count before this one leaves hidden files out, so names that begin with a dot are
    // counted separately. Together they would reveal a stray file such as one saved for ".hidden".
    EXPECT_EQ (home.get().getNumberOfChildFiles (juce::File::findFilesAndDirectories, ".*"), 0);
}

// Reserved device names are refused in any case and with any extension, as "nul.txt" and
// "LPT9.preset" show, yet a longer word that merely begins with one, "CONSOLE", is accepted. Outer
// spaces are trimmed, so "   " counts as an empty name and "  spaced out  " is saved without them.
INSTANTIATE_TEST_SUITE_P (Table, HostileNames, ::testing::Values (
    HostileName { "../x", nullptr, "/" },
    HostileName { "..", nullptr, "dot" },
    HostileName { "a/b", nullptr, "/" },
    HostileName { "a\\b", nullptr, "\\" },
    HostileName { "/etc/passwd", nullptr, "/" },
    HostileName { "C:evil", nullptr, ":" },
    HostileName { "CON", nullptr, "reserved" },
    HostileName { "nul.txt", nullptr, "reserved" },
    HostileName { "com1", nullptr, "reserved" },
    HostileName { "LPT9.preset", nullptr, "reserved" },
    HostileName { "name.", nullptr, "end with a dot" },
    HostileName { ".hidden", nullptr, "start with a dot" },
    HostileName { "", nullptr, "enter a name" },
    HostileName { "   ", nullptr, "enter a name" },
    HostileName { "tab\there", nullptr, "control" },
    HostileName { "line\nbreak", nullptr, "control" },
    HostileName { "what?", nullptr, "?" },
    HostileName { "  spaced out  ", "spaced out.qrwpreset", nullptr },
    HostileName { "Vocal \xe2\x80\x93 \xc3\xa4\xc3\xb6\xc3\xbc", "Vocal \xe2\x80\x93 \xc3\xa4\xc3\xb6\xc3\xbc.qrwpreset", nullptr },
    HostileName { "\xe5\xa3\xb0 \xd0\x93\xd0\xbe\xd0\xbb\xd0\xbe\xd1\x81", "\xe5\xa3\xb0 \xd0\x93\xd0\xbe\xd0\xbb\xd0\xbe\xd1\x81.qrwpreset", nullptr },
    HostileName { "CONSOLE", "CONSOLE.qrwpreset", nullptr }));

TEST_F (UserPresets, OverLongNamesAreRefused)
{
    // The limit is inclusive: a name of exactly maximumLength characters still passes.
    EXPECT_TRUE (PresetName::check (juce::String::repeatedString ("a", PresetName::maximumLength)).isValid());

    const auto tooLong = PresetName::check (juce::String::repeatedString ("a", 300));
    EXPECT_FALSE (tooLong.isValid());
    EXPECT_TRUE (tooLong.problem.contains ("at most 100")) << tooLong.problem;
}

TEST_F (UserPresets, FilesOutsideTheFolderAreNeverWrittenRenamedOrDeleted)
{
    // A real file right beside the preset folder, with known content, so that a write, rename or
    // deletion that got through would show when it is read back.
    const auto outside = home.get().getChildFile ("outside.qrwpreset");
    outside.replaceWithText ("keep");

    EXPECT_TRUE (library.save ({ "x", currentValuesOf (parameters) }, parameters, outside).failed());
    EXPECT_TRUE (library.remove (outside).failed());
    juce::File renamed;
    EXPECT_TRUE (library.rename (outside, PresetName::check ("y"), renamed).failed());
    EXPECT_EQ (outside.loadFileAsString(), "keep");

    EXPECT_EQ (library.fileAt ("../outside.qrwpreset"), juce::File());
    EXPECT_EQ (library.fileAt ("/etc/passwd"), juce::File());
    // This path starts inside the folder and climbs out later: "Sub/.." is the folder itself and
    // the second ".." its parent. Looking at the first part of the path alone would let it pass.
    EXPECT_EQ (library.fileAt ("Sub/../../outside.qrwpreset"), juce::File());
    // Neither the sub-folder nor the file exists here. fileAt resolves a path that stays inside
    // the folder without asking for the file to be there.
    EXPECT_EQ (library.fileAt ("Sub/Lead.qrwpreset"), folder.getChildFile ("Sub").getChildFile ("Lead.qrwpreset"));
}

TEST_F (UserPresets, RenameKeepsTheFolderAndRefusesToReplaceAnother)
{
    const auto first = library.fileFor (PresetName::check ("First"));
    const auto second = library.fileFor (PresetName::check ("Second"));
    ASSERT_TRUE (library.save ({ "First", currentValuesOf (parameters) }, parameters, first).wasOk());
    ASSERT_TRUE (library.save ({ "Second", currentValuesOf (parameters) }, parameters, second).wasOk());

    juce::File renamed;
    // A refused rename must leave the source where it was: the next rename starts from the same
    // file.
    const auto clash = library.rename (first, PresetName::check ("Second"), renamed);
    EXPECT_TRUE (clash.failed());
    EXPECT_TRUE (clash.getErrorMessage().contains ("already exists"));

    ASSERT_TRUE (library.rename (first, PresetName::check ("Third"), renamed).wasOk());
    EXPECT_EQ (renamed, folder.getChildFile ("Third.qrwpreset"));
    EXPECT_FALSE (first.exists());
    // Renaming changes the name stored in the file as well as the file name, so the two do not
    // drift apart.
    EXPECT_EQ (PresetFile::read (renamed, parameters).preset.name, "Third");

    EXPECT_TRUE (library.rename (renamed, PresetName::check ("../Fourth"), renamed).failed());
    EXPECT_TRUE (library.remove (second).wasOk());
    EXPECT_FALSE (second.exists());
}

//==============================================================================
struct BadFile
{
    const char* label;
    const char* content;   ///< nullptr: a directory of that name
    const char* problem;   ///< a part of the reason it is listed with, or nullptr when it applies
    float threshold;       ///< what the threshold becomes when it applies
    // Needed where the content holds NUL bytes or is not valid UTF-8: as text it would end at the
    // first NUL. The count leaves out the literal's closing NUL, so the UTF-16 row has 2 bytes of
    // mark and 6 characters of 2 bytes, 14 in all.
    size_t size = 0;       ///< the content's bytes, written as they are; 0: it is text
};

class BadFiles : public UserPresets, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P (BadFiles, AreListedAndAppliedAsTheDefenceSays)
{
    const auto& bad = GetParam();
    const auto file = folder.getChildFile (juce::String (bad.label) + ".qrwpreset");

    // A directory that carries the preset extension: it has to appear in the list with a reason
    // instead of being walked into as a sub-folder.
    if (bad.content == nullptr)
        file.createDirectory();
    else if (bad.size > 0)
    {
        folder.createDirectory();
        file.replaceWithData (bad.content, bad.size);
    }
    else
        writeText (file.getFileName(), bad.content);

    const auto entries = library.list (parameters);
    // A file that cannot be used still gets its entry, so the user sees it together with the
    // reason.
    ASSERT_EQ (entries.size(), 1u);
    // The list shows the file's name, not the one stored inside: the rows built with QRW_PRESET
    // all store "x" and are still listed under their label.
    EXPECT_EQ (entries[0].name, bad.label);

    if (bad.problem != nullptr)
    {
        EXPECT_FALSE (entries[0].isValid());
        EXPECT_TRUE (entries[0].problem.contains (bad.problem)) << entries[0].problem;
        // The listing and the reader must agree on what is invalid. Nothing is applied in that
        // case, so the row's threshold is not used.
        EXPECT_FALSE (PresetFile::read (file, parameters).isValid());
        return;
    }

    ASSERT_TRUE (entries[0].isValid()) << entries[0].problem;
    const auto read = PresetFile::read (file, parameters);
    processor.applyUserPreset (read.preset, library.relativePathOf (file));

    EXPECT_EQ (valueOf (processor, thresholdIndex), bad.threshold);

    // Checked on the values as read, before any parameter's own conversion could clamp them and
    // hide a bad one. isfinite comes first because a NaN has to be caught as such.
    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        const auto value = read.preset.values[i];
        const auto& range = parameters[i]->getNormalisableRange();
        EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << parameters[i]->getParameterID() << " " << value;
    }
}

// Joins adjacent string literals at compile time, so params must itself be a literal. An empty one
// gives a valid preset without entries, in which each parameter takes its default.
#define QRW_PRESET(params) "<QRWPreset formatVersion=\"1\" name=\"x\">" params "</QRWPreset>"

// Unreadable values, wrong units and missing entries fall back to the default of -18 dB, while
// finite numbers outside the range are clamped: -1000 becomes -48 and 1e30 becomes 0. The function
// at the end builds the test names from the letters of the label, so "not UTF-8" becomes "notUTF".
// Labels must stay distinct after that, since GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P (Table, BadFiles, ::testing::Values (
    BadFile { "empty", "", "empty", 0 },
    BadFile { "not XML", "threshold = -20", "not an XML file", 0 },
    BadFile { "truncated", "<QRWPreset formatVersion=\"1\"><PARAM id=\"cp_thr", "not an XML file", 0 },
    BadFile { "wrong root", "<QRWCompressor><PARAM id=\"cp_threshold\" value=\"-20\"/></QRWCompressor>", "not a QRW Compressor preset", 0 },
    BadFile { "newer format", "<QRWPreset formatVersion=\"2\"/>", "newer version", 0 },
    BadFile { "binary", "\0\x01\x02\x03\xff\xfe\x80", "binary data, not a preset file", 0, 7 },
    BadFile { "NUL inside", "<QRWPreset formatVersion=\"1\">\0<PARAM/></QRWPreset>", "binary data", 0, 50 },
    BadFile { "UTF-16", "\xff\xfe<\0Q\0R\0W\0/\0>\0", "UTF-16 text", 0, 14 },
    BadFile { "not UTF-8", "<QRWPreset name=\"\xff\xfe\"/>", "not UTF-8 text", 0, 22 },
    BadFile { "a folder", nullptr, "folder", 0 },
    BadFile { "NaN", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"nan\"/>"), nullptr, -18.0f },
    BadFile { "infinite", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"-inf dB\"/>"), nullptr, -18.0f },
    BadFile { "out of range", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"-1000 dB\"/>"), nullptr, -48.0f },
    BadFile { "above range", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"1e30\"/>"), nullptr, 0.0f },
    BadFile { "non-numeric", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"loud\"/>"), nullptr, -18.0f },
    BadFile { "wrong unit", QRW_PRESET ("<PARAM id=\"cp_threshold\" value=\"-20 ms\"/>"), nullptr, -18.0f },
    BadFile { "unknown IDs", QRW_PRESET ("<PARAM id=\"cp_bogus\" value=\"1\"/><PARAM id=\"cp_threshold\" value=\"-30\"/>"), nullptr, -30.0f },
    BadFile { "missing IDs", QRW_PRESET (""), nullptr, -18.0f },
    BadFile { "choice out of range", QRW_PRESET ("<PARAM id=\"cp_color\" value=\"7\"/><PARAM id=\"cp_threshold\" value=\"-12\"/>"), nullptr, -12.0f }),
    [] (const auto& testInfo) { return juce::String (testInfo.param.label).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST_F (UserPresets, AFileTooLargeForAPresetIsRefusedUnread)
{
    const auto file = folder.getChildFile ("Huge.qrwpreset");
    folder.createDirectory();
    // One byte over the limit and filled with zeros. Had the content been looked at, the reason
    // would be binary data, so "too large" shows that the size is checked first.
    juce::MemoryBlock huge ((size_t) PresetFile::maximumFileSize + 1, true);
    ASSERT_TRUE (file.replaceWithData (huge.getData(), huge.getSize()));

    const auto entries = library.list (parameters);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_TRUE (entries[0].problem.contains ("too large")) << entries[0].problem;
    EXPECT_TRUE (PresetFile::read (file, parameters).problem.contains ("too large"));
}

TEST_F (UserPresets, AnUnreadableFileIsListedWithItsReason)
{
    const auto file = writeText ("Locked.qrwpreset", "<QRWPreset/>");
    ASSERT_TRUE (file.setReadOnly (true));
    // Clears all permission bits, including the read permission that setReadOnly leaves in place.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);

    // Permission bits do not stop root, who could still open the file. The test is then skipped,
    // not failed, because the condition it needs cannot be produced.
    if (juce::FileInputStream (file).openedOk())
        GTEST_SKIP() << "this user reads every file (root): unreadable files cannot be made";

    const auto entries = library.list (parameters);
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_TRUE (entries[0].problem.contains ("cannot be read")) << entries[0].problem;
}

TEST_F (UserPresets, ListingFollowsSubFoldersInMenuOrderAndSkipsHiddenFiles)
{
    // Gives the text of a complete preset with the current values, so the files that use it differ
    // in name and place alone.
    const auto valid = [this] (const char* name) { return PresetFile::toXml ({ name, currentValuesOf (parameters) }, parameters)->toString(); };

    writeText ("b.qrwpreset", valid ("b"));
    writeText ("a.qrwpreset", valid ("a"));
    writeText ("Vocals/Lead.qrwpreset", valid ("Lead"));
    writeText ("Vocals/Back/Oohs.qrwpreset", valid ("Oohs"));
    writeText ("Drums/Broken.qrwpreset", "junk");
    writeText ("notes.txt", "not a preset");
    writeText (".hidden.qrwpreset", valid ("hidden"));
    // The default is saved through the same library but is missing from the expected list: it is
    // not offered as one of the user's presets.
    library.saveDefault ({ "Default", currentValuesOf (parameters) }, parameters);

    juce::StringArray listed;
    // Each entry becomes "folders|name", so a preset at the top level starts with a bare "|", and
    // an invalid one gets " (bad)" at its end.
    for (const auto& entry : library.list (parameters))
        listed.add (entry.subFolders.joinIntoString ("/") + "|" + entry.name + (entry.isValid() ? "" : " (bad)"));

    // At each level the sub-folders come before the files, both in alphabetical order. That is why
    // "Vocals/Back" precedes the preset directly in "Vocals", and "a" and "b" come last although
    // they were written first.
    EXPECT_EQ (listed, juce::StringArray ({ "Drums|Broken (bad)", "Vocals/Back|Oohs", "Vocals|Lead", "|a", "|b" }));
}

//==============================================================================
TEST_F (UserPresets, TheModifiedMarkFollowsTheValues)
{
    processor.applyPreset (9);
    EXPECT_FALSE (processor.isPresetModified());

    const auto before = valueOf (processor, thresholdIndex);
    setValue (processor, thresholdIndex, before - 3.0f);
    EXPECT_TRUE (processor.isPresetModified());

    // Putting the old value back clears the mark, so it reflects a comparison with the preset's
    // values and not whether a control was touched.
    setValue (processor, thresholdIndex, before);
    EXPECT_FALSE (processor.isPresetModified());
}

//==============================================================================
TEST_F (UserPresets, ANewInstanceStartsFromTheDefaultAndARestoredOneIgnoresIt)
{
    // A project saved with Init.
    juce::MemoryBlock session;
    // Must be taken before the preset below is applied, while the processor still holds Init.
    processor.getStateInformation (session);

    processor.applyPreset (5);
    ASSERT_TRUE (library.saveDefault ({ "My default", currentValuesOf (parameters) }, parameters).wasOk());
    const auto expected = normalisedValues (processor);

    Processor fresh;
    // The library is passed in, so the default comes from this test's folder and not from the
    // shared location.
    fresh.startFromDefault (library);
    EXPECT_EQ (normalisedValues (fresh), expected);
    EXPECT_EQ (fresh.getCurrentPresetName(), "My default");

    // A host restores its session after creating the instance. The saved state has to replace the
    // default completely, name included, or old projects would change their sound when the user
    // picks a new default.
    fresh.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_EQ (fresh.getCurrentPresetName(), "Init");
    EXPECT_EQ (valueOf (fresh, thresholdIndex), factoryPresets()[0].values[thresholdIndex]);

    ASSERT_TRUE (library.resetDefault().wasOk());
    Processor afterReset;
    afterReset.startFromDefault (library);
    EXPECT_EQ (afterReset.getCurrentPresetName(), "Init");
    EXPECT_EQ (valueOf (afterReset, thresholdIndex), factoryPresets()[0].values[thresholdIndex]);
}

TEST_F (UserPresets, ABadOrMissingDefaultMeansInitSilently)
{
    // An empty file, one that is not XML and one in a newer format: each is refused by the reader
    // for a different reason, and all of them must end in Init.
    for (const auto* content : { "", "junk", "<QRWPreset formatVersion=\"9\"/>" })
    {
        // No preset has been saved in this test, so the folder for the default file may not exist
        // yet.
        library.getDefaultFile().getParentDirectory().createDirectory();
        library.getDefaultFile().replaceWithText (content);

        Processor fresh;
        fresh.startFromDefault (library);
        EXPECT_EQ (fresh.getCurrentPresetName(), "Init") << content;
        EXPECT_EQ (valueOf (fresh, thresholdIndex), factoryPresets()[0].values[thresholdIndex]) << content;
    }
}

TEST (UserPresetFolder, TheEnvironmentPointsItElsewhere)
{
    // The tests' main sets QRW_PRESET_DIR, so that no test touches a real home.
    const auto location = PresetLibrary::defaultLocation();
    EXPECT_FALSE (location.isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory))) << location.getFullPathName();

    // createPluginFilter is the function a plug-in wrapper calls to make an instance. It hands
    // over ownership, which the unique_ptr takes.
    std::unique_ptr<juce::AudioProcessor> hosted (createPluginFilter());
    // The cast to a reference throws if the instance is of another type, which fails the test. The
    // name is Init because the run's fresh preset folder holds no default.
    EXPECT_EQ (dynamic_cast<Processor&> (*hosted).getCurrentPresetName(), "Init");
}

//==============================================================================
TEST_F (UserPresets, SwitchingSlotsRestoresExactlyAndCopyWorksBothWays)
{
    // Both slots start as the new instance does; a preset changes the active one only.
    const auto init = normalisedValues (processor);
    processor.applyPreset (3);
    const auto a = normalisedValues (processor);
    EXPECT_EQ (processor.getActiveSlot(), Processor::Slot::a);

    processor.selectSlot (Processor::Slot::b);
    // Slot B was not touched by the preset applied in A, so switching to it brings back the
    // starting values and name.
    EXPECT_EQ (normalisedValues (processor), init);
    EXPECT_EQ (processor.getCurrentPresetName(), "Init");
    processor.applyPreset (12);
    // An edit on top of the preset, so that B differs from any factory preset. The checks after
    // switching back can then tell restored values from a preset that was merely applied again.
    setValue (processor, thresholdIndex, -31.3f);
    const auto b = normalisedValues (processor);

    processor.selectSlot (Processor::Slot::a);
    EXPECT_EQ (normalisedValues (processor), a);
    EXPECT_EQ (processor.getCurrentPresetName(), factoryPresets()[3].name);
    EXPECT_FALSE (processor.isPresetModified());

    processor.selectSlot (Processor::Slot::b);
    EXPECT_EQ (normalisedValues (processor), b);
    EXPECT_EQ (processor.getCurrentPresetName(), factoryPresets()[12].name);
    // The mark belongs to the slot: A came back unmodified, while B still differs from its preset
    // by the threshold.
    EXPECT_TRUE (processor.isPresetModified());

    // B -> A: both hold B.
    processor.copyActiveSlotToOther();
    processor.selectSlot (Processor::Slot::a);
    EXPECT_EQ (normalisedValues (processor), b);

    // A -> B after a change of A.
    setValue (processor, ratioIndex, 7.0f);
    const auto changed = normalisedValues (processor);
    processor.copyActiveSlotToOther();
    processor.selectSlot (Processor::Slot::b);
    EXPECT_EQ (normalisedValues (processor), changed);
}

TEST_F (UserPresets, BothSlotsAndTheActiveOneSurviveAStateRoundTrip)
{
    processor.applyPreset (4);
    processor.selectSlot (Processor::Slot::b);
    processor.applyPreset (15);
    const auto b = normalisedValues (processor);

    // A short visit to A records its values, then B is selected again so that the state is saved
    // with B active. A state that left out the active slot would come back in A, the slot a new
    // instance starts in.
    processor.selectSlot (Processor::Slot::a);
    const auto a = normalisedValues (processor);
    processor.selectSlot (Processor::Slot::b);

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (restored.getActiveSlot(), Processor::Slot::b);
    EXPECT_EQ (normalisedValues (restored), b);

    // The inactive slot has to travel in the state as well: its values and preset name appear once
    // it is selected.
    restored.selectSlot (Processor::Slot::a);
    EXPECT_EQ (normalisedValues (restored), a);
    EXPECT_EQ (restored.getCurrentPresetName(), factoryPresets()[4].name);
}

TEST_F (UserPresets, AStateFromBeforeTheComparisonOpensWithBEqualToA)
{
    // 1.0.0 saved the parameters and the preset's name, nothing else.
    const auto xml = juce::XmlDocument::parse (R"(<QRWCompressor preset="Kick: punch">
        <PARAM id="cp_threshold" value="-20"/><PARAM id="cp_ratio" value="4"/><PARAM id="cp_attack" value="25"/>
        <PARAM id="cp_release" value="90"/><PARAM id="cp_knee" value="4"/><PARAM id="cp_makeup" value="0"/>
        <PARAM id="cp_auto" value="1"/><PARAM id="cp_mix" value="100"/><PARAM id="cp_sidechain" value="0"/>
        <PARAM id="cp_color" value="0"/><PARAM id="cp_output" value="-2"/></QRWCompressor>)");
    ASSERT_NE (xml, nullptr);

    juce::MemoryBlock saved;
    // Wraps the XML in JUCE's binary form, the form in which a host hands a state back to
    // setStateInformation.
    juce::AudioProcessor::copyXmlToBinary (*xml, saved);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (processor.getActiveSlot(), Processor::Slot::a);
    const auto a = normalisedValues (processor);
    EXPECT_EQ (valueOf (processor, outputIndex), -2.0f);

    processor.selectSlot (Processor::Slot::b);
    // With no second slot in the state, B takes the values and the name loaded into A. Otherwise
    // the first switch to B would jump to unrelated settings.
    EXPECT_EQ (normalisedValues (processor), a);
    EXPECT_EQ (processor.getCurrentPresetName(), "Kick: punch");
    EXPECT_TRUE (processor.isPresetModified()) << "the output differs from the factory preset's";
}

TEST_F (UserPresets, ADamagedSlotInAStateCannotPutABadValueIntoAParameter)
{
    juce::MemoryBlock saved;
    processor.getStateInformation (saved);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (xml, nullptr);

    // The slot stored under "AB" is the inactive one, here B, because a new processor has A
    // active. The active slot's values are elsewhere in the state and stay undamaged.
    auto* slot = xml->getChildByName ("AB")->getChildByName ("QRWPreset");
    slot->getChildByAttribute ("id", "cp_threshold")->setAttribute ("value", "nan");
    slot->getChildByAttribute ("id", "cp_ratio")->setAttribute ("value", "1e9");
    // A list that is too short and ends in a NaN, so the stored reference values are damaged along
    // with the parameters.
    slot->setAttribute ("presetValues", "1 2 nan");

    juce::MemoryBlock damaged;
    juce::AudioProcessor::copyXmlToBinary (*xml, damaged);
    processor.setStateInformation (damaged.getData(), (int) damaged.getSize());
    // The damaged values reach the parameters when B is selected, so the checks must come after
    // this switch.
    processor.selectSlot (Processor::Slot::b);

    // The slot follows the same rules as a preset file: "nan" gives the default of -18 dB, and 1e9
    // is clamped to the ratio's upper end, 20.
    EXPECT_EQ (valueOf (processor, thresholdIndex), -18.0f);
    EXPECT_EQ (valueOf (processor, ratioIndex), 20.0f);
}

} // namespace
} // namespace cp
