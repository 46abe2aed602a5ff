#pragma once

#include "state/PresetFile.h"
#include "state/PresetName.h"

#include <optional>
#include <vector>

namespace cp
{

/** The user's presets: the files in the preset folder and its sub-folders, and the default that
    new instances start from.

    The folder is <user application data>/Quarnwell/QRW Compressor/Presets (~/.config/... on
    Linux, %APPDATA%\... on Windows), or the folder that the environment variable QRW_PRESET_DIR
    names. It is created when a preset is first saved. Nothing is ever written outside it: every
    name goes through PresetName, and every file that is renamed or removed must lie inside it.

    Reading the folder reads every file in it, so it belongs on the message thread, when a menu
    opens: never on the audio thread. */
class PresetLibrary
{
public:
    /** $QRW_PRESET_DIR when it is set, otherwise the folder in the user's application data. */
    static juce::File defaultLocation();

    explicit PresetLibrary (juce::File folder = defaultLocation());

    const juce::File& getFolder() const noexcept { return folder; }

    /** One preset file, readable or not. */
    struct Entry
    {
        juce::StringArray subFolders; ///< the folders between the preset folder and the file, outermost first
        juce::String name;            ///< the file's name without its extension
        juce::File file;
        juce::String problem;         ///< why it cannot be applied; empty when it can

        bool isValid() const noexcept { return problem.isEmpty(); }
    };

    /** Every preset file under the folder, in menu order: in each folder its sub-folders first,
        then its files, each by name. A file that cannot be applied is listed with the reason. */
    std::vector<Entry> list (const PresetParameters& parameters) const;

    /** Where a preset of this (checked) name is saved: directly in the preset folder. */
    juce::File fileFor (const PresetName& name) const;

    /** Saves the preset as `file`, which must lie inside the folder. */
    juce::Result save (const Preset& preset, const PresetParameters& parameters, const juce::File& file) const;

    /** Renames a preset file inside its own folder; the name stored in it follows. Refuses to
        replace another preset. Returns the renamed file, or an empty one with the reason. */
    juce::Result rename (const juce::File& file, const PresetName& newName, juce::File& renamed) const;

    /** Reads a preset file to apply it. Whatever name is stored inside, the preset is called by
        its file's name, as the preset menu and the render tool's list show it, so that choosing
        "Mine/Lead" shows "Lead" wherever it was chosen. The one way from a file to a preset to
        apply: the editor and the render tool both use it. */
    PresetFile::ReadResult readToApply (const juce::File& file, const PresetParameters& parameters) const;

    /** Deletes a preset file (the editor asks first). */
    juce::Result remove (const juce::File& file) const;

    /** The file that holds the default for new instances. Its name starts with a dot, which no
        preset name may, so it is never listed and can never be overwritten by a preset. */
    juce::File getDefaultFile() const;

    juce::Result saveDefault (const Preset& preset, const PresetParameters& parameters) const;
    juce::Result resetDefault() const;

    /** The default for new instances, or nothing when none is set or its file is unusable. */
    std::optional<Preset> loadDefault (const PresetParameters& parameters) const;

    /** True for a .qrwpreset file inside the folder, at any depth. */
    bool contains (const juce::File& file) const;

    /** A file's path from the preset folder with '/' between folders ("Vocals/Lead.qrwpreset"),
        as the plug-in's state remembers it, and the file such a path names (an empty File when
        the path would lead outside the folder). */
    juce::String relativePathOf (const juce::File& file) const;
    juce::File fileAt (const juce::String& relativePath) const;

    /** How deep sub-folders are followed, and how many files are listed at most. */
    static constexpr int maximumDepth = 8;
    static constexpr int maximumEntries = 2000;

private:
    void listFolder (const juce::File& directory, const juce::StringArray& subFolders,
                     const PresetParameters& parameters, std::vector<Entry>& entries) const;

    juce::File folder;
};

} // namespace cp
