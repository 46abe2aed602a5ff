/*
 * Finds, reads and changes preset files under one folder. The folder's path is the only state and
 * no listing is cached, so a file listed earlier may be gone when it is renamed or removed, and
 * those methods check again. Listing walks the tree depth first and keeps a file's read failure as
 * text in its entry. Saving, renaming, removing and resolving a remembered path all depend on the
 * same containment test, while the default preset has its own fixed file and methods.
 */
#include "state/PresetLibrary.h"

namespace cp
{

juce::File PresetLibrary::defaultLocation()
{
    // Trimming makes a value of spaces alone count as unset.
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("QRW_PRESET_DIR", {}).trim();

    // getChildFile returns an absolute path as it is, so the working directory matters only for a
    // relative one.
    if (chosen.isNotEmpty())
        return juce::File::getCurrentWorkingDirectory().getChildFile (chosen);

    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Quarnwell")
        .getChildFile ("QRW Compressor")
        .getChildFile ("Presets");
}

PresetLibrary::PresetLibrary (juce::File folderToUse)
    : folder (std::move (folderToUse))
{
}

std::vector<PresetLibrary::Entry> PresetLibrary::list (const PresetParameters& parameters) const
{
    std::vector<Entry> entries;

    // A folder that does not exist yet gives an empty list and is not created here.
    if (folder.isDirectory())
        listFolder (folder, {}, parameters, entries);

    return entries;
}

void PresetLibrary::listFolder (const juce::File& directory, const juce::StringArray& subFolders,
                                const PresetParameters& parameters, std::vector<Entry>& entries) const
{
    juce::Array<juce::File> folders, files;

    // The iterator does not recurse: the recursion below does, to control order and depth.
    for (const auto& item : juce::RangedDirectoryIterator (directory, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto& child = item.getFile();

        // Hidden files (the default among them) are not presets; a linked folder could lead in a circle.
        if (child.getFileName().startsWithChar ('.') || item.isHidden())
            continue;

        // The extension is tested first, so a directory named like a preset is not entered; it is
        // listed with the problem that PresetFile::read reports for a folder.
        if (child.hasFileExtension (PresetFile::extension))
            files.add (child);
        else if (item.isDirectory() && ! child.isSymbolicLink())
            folders.add (child);
    }

    // Natural order puts "Lead 2" before "Lead 10".
    const auto byName = [] (const juce::File& a, const juce::File& b)
    { return a.getFileName().compareNatural (b.getFileName()) < 0; };

    std::sort (folders.begin(), folders.end(), byName);
    std::sort (files.begin(), files.end(), byName);

    // The preset folder itself has no sub-folder names, so a file up to eight folders down is
    // listed and a ninth level is not entered.
    if (subFolders.size() < maximumDepth)
    {
        for (const auto& sub : folders)
        {
            auto path = subFolders;
            path.add (sub.getFileName());
            listFolder (sub, path, parameters, entries);
        }
    }

    for (const auto& file : files)
    {
        // The count covers the whole walk and is tested before the file is read. Since sub-folders
        // are visited first, the files nearest the top are the ones left out once the limit is
        // reached.
        if ((int) entries.size() >= maximumEntries)
            return;

        const auto read = PresetFile::read (file, parameters);
        entries.push_back ({ subFolders, file.getFileNameWithoutExtension(), file, read.problem });
    }
}

juce::File PresetLibrary::fileFor (const PresetName& name) const
{
    jassert (name.isValid());
    return folder.getChildFile (name.name + PresetFile::extension);
}

bool PresetLibrary::contains (const juce::File& file) const
{
    // Compares paths only, so it also holds for a file that does not exist yet, as saving a new
    // preset needs.
    return file.hasFileExtension (PresetFile::extension) && file.isAChildOf (folder);
}

juce::Result PresetLibrary::save (const Preset& preset, const PresetParameters& parameters, const juce::File& file) const
{
    // This must come before the write, which creates missing parent folders and replaces an
    // existing file.
    if (! contains (file))
        return juce::Result::fail ("Presets are saved in the preset folder only.");

    return PresetFile::write (preset, parameters, file);
}

juce::Result PresetLibrary::rename (const juce::File& file, const PresetName& newName, juce::File& renamed) const
{
    // Cleared first, so that every failure below leaves it empty.
    renamed = juce::File();

    if (! newName.isValid())
        return juce::Result::fail (newName.problem);

    if (! contains (file) || ! file.existsAsFile())
        return juce::Result::fail ("That preset is no longer in the preset folder.");

    const auto target = file.getParentDirectory().getChildFile (newName.name + PresetFile::extension);

    // A change of case alone names the same file on Windows; anything else must be free.
    if (target.exists() && target != file)
        return juce::Result::fail ("A preset called \"" + newName.name + "\" already exists.");

    if (! file.moveFileTo (target))
        return juce::Result::fail ("Could not rename the preset.");

    // The file has its new name from here on, so the result is a success even when the name stored
    // inside is left as it was.
    renamed = target;

    // A readable preset carries its name inside too; a damaged one is only moved.
    if (target.getSize() > PresetFile::maximumFileSize)
        return juce::Result::ok();

    if (auto xml = juce::XmlDocument::parse (target); xml != nullptr && xml->hasTagName (PresetFile::rootTag))
    {
        xml->setAttribute ("name", newName.name);
        xml->writeTo (target);
    }

    return juce::Result::ok();
}

PresetFile::ReadResult PresetLibrary::readToApply (const juce::File& file, const PresetParameters& parameters) const
{
    auto read = PresetFile::read (file, parameters);

    if (read.isValid())
        read.preset.name = file.getFileNameWithoutExtension();

    return read;
}

juce::Result PresetLibrary::remove (const juce::File& file) const
{
    if (! contains (file) || ! file.existsAsFile())
        return juce::Result::fail ("That preset is no longer in the preset folder.");

    return file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("Could not delete the preset.");
}

juce::File PresetLibrary::getDefaultFile() const
{
    return folder.getChildFile (juce::String (".default") + PresetFile::extension);
}

juce::Result PresetLibrary::saveDefault (const Preset& preset, const PresetParameters& parameters) const
{
    return PresetFile::write (preset, parameters, getDefaultFile());
}

juce::Result PresetLibrary::resetDefault() const
{
    const auto file = getDefaultFile();
    // With no default file there is nothing to delete, and that counts as success.
    return ! file.exists() || file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("Could not remove the default.");
}

std::optional<Preset> PresetLibrary::loadDefault (const PresetParameters& parameters) const
{
    const auto file = getDefaultFile();

    if (! file.existsAsFile())
        return std::nullopt;

    auto read = PresetFile::read (file, parameters);
    // A damaged default gives the same result as none, without the reason.
    return read.isValid() ? std::optional<Preset> (std::move (read.preset)) : std::nullopt;
}

juce::String PresetLibrary::relativePathOf (const juce::File& file) const
{
    return contains (file) ? file.getRelativePathFrom (folder).replaceCharacter ('\\', '/') : juce::String();
}

juce::File PresetLibrary::fileAt (const juce::String& relativePath) const
{
    // Backslashes become separators on every platform, so that "..\x" is split and checked like
    // "../x".
    const auto path = relativePath.replaceCharacter ('\\', '/');

    // getChildFile would take an absolute path in place of the folder, so a leading '/' and a
    // drive such as "C:" are refused first.
    if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar (':'))
        return {};

    // An empty part comes from a doubled or trailing '/'. Refusing ".." outright also turns away
    // "A/../B.qrwpreset", which would stay inside the folder.
    for (const auto& part : juce::StringArray::fromTokens (path, "/", {}))
        if (part.isEmpty() || part == "." || part == "..")
            return {};

    const auto file = folder.getChildFile (path);
    // Checks the extension and the resolved place; whether the file exists is left to the caller.
    return contains (file) ? file : juce::File();
}

} // namespace cp
