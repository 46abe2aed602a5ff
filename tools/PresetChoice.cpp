/*
 * Finds the preset a name or path stands for and applies it, saves the current settings as a
 * preset file, and lists what can be chosen. A choice is tried as a factory name, then as a file
 * path by its extension, then as a user preset's name; the first match ends the search. When none
 * fits, the edit distance to every known name picks the suggestions for the error. Matching,
 * suggesting and listing share one function for user preset names, so a name can be typed as it
 * was listed.
 */
#include "tools/PresetChoice.h"

#include "state/FactoryPresets.h"
#include "tools/RenderOptions.h"

#include <algorithm>
#include <vector>

namespace cp::render
{

namespace
{
/** Edit distance between two names, ignoring case. */
int distance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    // One row of the distance table is enough: row[j] is the cost of turning the part of x read so
    // far into the first j characters of y. Before any of x is read, that is j insertions.
    std::vector<int> row ((size_t) y.length() + 1);

    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;

    for (int i = 1; i <= x.length(); ++i)
    {
        // Keeps the previous row's value to the upper left, which the loop overwrites. For "ab"
        // against "b" the row goes from 0, 1 to 1, 1 and then 2, 1, so the distance is 1.
        auto diagonal = row[0];
        row[0] = i;

        for (int j = 1; j <= y.length(); ++j)
        {
            const auto above = row[(size_t) j];
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }

    return row.back();
}

/** A user preset's name as --list-presets shows it: its path in the folder without the extension. */
juce::String userPresetName (const PresetLibrary::Entry& entry)
{
    // A copy, so adding the name leaves the entry unchanged. Subfolder "Drums" and name "Kick"
    // give "Drums/Kick".
    auto path = entry.subFolders;
    path.add (entry.name);
    return path.joinIntoString ("/");
}

void applyPresetFile (Processor& processor, const juce::File& file, const PresetLibrary& library)
{
    const auto read = library.readToApply (file, processor.presetParameters);

    // Checked before the processor is touched, so a file that cannot be used leaves the current
    // settings as they are.
    if (! read.isValid())
        throw std::runtime_error (("preset '" + file.getFullPathName() + "' cannot be applied: " + read.problem).toStdString());

    processor.applyUserPreset (read.preset, library.relativePathOf (file));
}
} // namespace

void applyPresetChoice (Processor& processor, const juce::String& choice, const PresetLibrary& library)
{
    // A factory preset hides a user preset of the same name; that one can still be applied by its
    // file path.
    if (const auto index = findFactoryPreset (choice); index >= 0)
    {
        processor.applyPreset (index);
        return;
    }

    if (choice.endsWithIgnoreCase (PresetFile::extension))
    {
        // A relative path starts from the working directory, not from the library's folder; an
        // absolute path is taken as it is.
        applyPresetFile (processor, juce::File::getCurrentWorkingDirectory().getChildFile (choice), library);
        return;
    }

    const auto userPresets = library.list (processor.presetParameters);

    for (const auto& entry : userPresets)
    {
        // This match is case-sensitive, unlike the ranking below, so a name typed in the wrong
        // case comes back as a suggestion with distance 0.
        if (userPresetName (entry) == choice)
        {
            applyPresetFile (processor, entry.file, library);
            return;
        }
    }

    std::vector<std::pair<int, juce::String>> ranked;

    for (const auto& preset : factoryPresets())
        ranked.emplace_back (distance (choice, preset.name), preset.name);

    for (const auto& entry : userPresets)
        ranked.emplace_back (distance (choice, userPresetName (entry)), userPresetName (entry));

    // Stable, so among equal distances factory presets stay ahead of user presets.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray nearest;

    for (size_t i = 0; i < 3; ++i)
        nearest.add ("'" + ranked[i].second + "'");

    throw UsageError ("unknown preset '" + choice + "'; nearest: " + nearest.joinIntoString (", ")
                          + " (--list-presets shows all)",
                      UsageError::Hint::none);
}

void savePresetFile (Processor& processor, const juce::File& file)
{
    const auto& parameters = processor.presetParameters;
    const auto written = PresetFile::write ({ file.getFileNameWithoutExtension(), currentValuesOf (parameters) }, parameters, file);

    if (written.failed())
        throw std::runtime_error (("cannot write preset '" + file.getFullPathName() + "'").toStdString());
}

juce::String listPresets (const Processor& processor, const PresetLibrary& library)
{
    juce::String text, category;

    for (const auto& preset : factoryPresets())
    {
        // A heading is written whenever the category changes, so presets of one category must be
        // adjacent or its heading would repeat.
        if (category != preset.category)
        {
            category = preset.category;
            text << category << ":\n";
        }

        text << "  " << preset.name << "\n";
    }

    text << "User (" << library.getFolder().getFullPathName() << "):\n";

    for (const auto& entry : library.list (processor.presetParameters))
        text << "  " << userPresetName (entry) << (entry.isValid() ? juce::String() : "  (" + entry.problem + ")") << "\n";

    return text;
}

} // namespace cp::render
