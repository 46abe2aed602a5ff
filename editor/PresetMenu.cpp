/*
 * Lets the user step through, pick, save, rename and delete presets: files go through library, the
 * running settings through processorRef, and questions and errors through prompt. createPresetMenu
 * reads the user's folder into listedUserPresets and numbers the items by their position there;
 * handlePresetMenuResult turns the number back into an entry, so the list must stay the same in
 * between. Dialog callbacks return an empty string on success and the problem's text otherwise.
 * Saving, renaming and deleting change the disk first and tell the processor only once that has
 * worked.
 */
#include "editor/PresetMenu.h"

#include "state/FactoryPresets.h"

#include <functional>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_core/juce_core.h>
#endif

namespace cp
{

PresetMenu::PresetMenu (EditableProcessor& processor, qrwui::Prompt& promptToUse, juce::Component& menuAnchor,
                        PresetLibrary libraryToUse)
    : processorRef (processor), prompt (promptToUse), anchor (menuAnchor), library (std::move (libraryToUse))
{
}

void PresetMenu::stepPreset (int direction)
{
    // Factory presets first, then the user's that can be applied, round and round.
    const auto userPresets = library.list (processorRef.presetParameters);
    // These point into userPresets, which must stay unchanged while they are in use.
    std::vector<const PresetLibrary::Entry*> applicable;

    for (const auto& entry : userPresets)
        if (entry.isValid())
            applicable.push_back (&entry);

    const auto numFactory = (int) factoryPresets().size();
    const auto n = numFactory + (int) applicable.size();
    auto current = -1;

    // A user's preset is found by its file, not its name, because it may be called the same as a
    // factory preset.
    if (const auto file = currentUserPresetFile(); file != juce::File())
    {
        for (size_t i = 0; i < applicable.size(); ++i)
            if (applicable[i]->file == file)
                current = numFactory + (int) i;
    }
    else
    {
        current = findFactoryPreset (processorRef.getCurrentPresetName());
    }

    // From a preset that is not (or no longer) there, the arrows step as from Init.
    current = juce::jmax (0, current);
    // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
    // again. With n = 10, a step back from 0 gives -1, then 9, the last preset; a step on from 9
    // gives 0.
    const auto next = (n + (current + direction) % n) % n;

    if (next < numFactory)
    {
        processorRef.applyPreset (next);
        return;
    }

    applyUserPresetFile (*applicable[(size_t) (next - numFactory)]);
}

juce::PopupMenu PresetMenu::createPresetMenu()
{
    const auto currentName = processorRef.getCurrentPresetName();
    const auto currentFile = currentUserPresetFile();
    const auto& presets = factoryPresets();

    juce::PopupMenu menu;
    juce::PopupMenu category;
    juce::String categoryName;

    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];

        // A sub-menu is closed when the category changes, so presets of one category must stand
        // together in factoryPresets(): a category that came back later would get a second
        // sub-menu. The last one is added after the loop.
        if (categoryName != preset.category)
        {
            if (categoryName.isNotEmpty())
                menu.addSubMenu (categoryName, category);

            category = {};
            categoryName = preset.category;
        }

        // Ids start at 1 because JUCE reports 0 when a menu is dismissed. The tick mark also needs
        // an empty currentFile, so that a user's preset does not tick a factory one of the same
        // name.
        category.addItem ((int) i + 1, preset.name, true, currentFile == juce::File() && currentName == preset.name);
    }

    if (categoryName.isNotEmpty())
        menu.addSubMenu (categoryName, category);

    // The user's presets, read from the folder now: one saved by another instance shows up.
    listedUserPresets = library.list (processorRef.presetParameters);

    // Builds the sub-menu of the entries in [begin, end) that lie at least `depth` folders down.
    std::function<juce::PopupMenu (size_t&, size_t, int)> folderMenu = [&] (size_t& index, size_t end, int depth)
    {
        juce::PopupMenu sub;

        while (index < end)
        {
            const auto& entry = listedUserPresets[index];

            if (entry.subFolders.size() > depth)
            {
                const auto folderName = entry.subFolders[depth];
                auto last = index;

                // The range shares its folders above `depth`; the listing keeps each folder together.
                while (last < end && listedUserPresets[last].subFolders.size() > depth
                       && listedUserPresets[last].subFolders[depth] == folderName)
                    ++last;

                // The recursive call takes index by reference and moves it on to last, hence no
                // increment here. With the entries A/x, A/y and z, last becomes 2, the sub-menu A
                // takes entries 0 and 1, and the loop goes on with z at 2.
                sub.addSubMenu (folderName, folderMenu (index, last, depth + 1));
                continue;
            }

            // At every depth index counts through the whole of listedUserPresets, so the id alone
            // identifies the entry, whatever folder it is in.
            const auto id = firstUserPresetItem + (int) index;

            // An entry that is not valid stays visible but disabled, with its problem beside the
            // name.
            if (entry.isValid())
                sub.addItem (id, entry.name, true, entry.file == currentFile);
            else
                sub.addItem (id, entry.name + "  (" + entry.problem + ")", false, false);

            ++index;
        }

        return sub;
    };

    size_t first = 0;
    auto user = folderMenu (first, listedUserPresets.size(), 0);

    if (user.getNumItems() == 0)
        user.addItem (-1, "No presets saved yet", false, false);

    menu.addSubMenu ("User", user);
    menu.addSeparator();

    const auto hasUserPreset = currentFile != juce::File();
    menu.addItem (savePresetItem, "Save preset" + juce::String::fromUTF8 ("\xe2\x80\xa6"));
    menu.addItem (renamePresetItem, "Rename preset" + juce::String::fromUTF8 ("\xe2\x80\xa6"), hasUserPreset);
    menu.addItem (deletePresetItem, "Delete preset" + juce::String::fromUTF8 ("\xe2\x80\xa6"), hasUserPreset);
    menu.addSeparator();
    menu.addItem (useAsDefaultItem, "Use as default for new instances");
    menu.addItem (resetDefaultItem, "Reset default to Init", library.getDefaultFile().existsAsFile());
    menu.addItem (showFolderItem, "Show preset folder");
    return menu;
}

void PresetMenu::showPresetMenu()
{
    createPresetMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor),
                                      createPresetMenuCallback());
}

std::function<void (int)> PresetMenu::createPresetMenuCallback()
{
    // The menu is shown asynchronously and this object may be gone when it answers, so the
    // callback holds a weak reference. The queued call tests it again, because the object may also
    // go while the message waits.
    return [menu = juce::WeakReference<PresetMenu> (this)] (int result)
    {
        if (menu == nullptr)
            return;

        // The menu calls back while its window is still up and holds the keyboard. A command that
        // may open the dialog waits until the menu has gone, so that the dialog is drawn on top
        // and takes the keyboard focus; a factory preset applies at once.
        if (result <= (int) factoryPresets().size())
        {
            menu->handlePresetMenuResult (result);
            return;
        }

        juce::MessageManager::callAsync ([menu, result]
        {
            if (menu != nullptr)
                menu->handlePresetMenuResult (result);
        });
    };
}

// Dismissal (0) and the placeholder's id (-1) do nothing. Factory ids run from 1, one above the
// preset's index: with 20 factory presets, result 20 applies index 19. What is neither a factory
// preset nor a command is looked up as a user's entry, and ignored if it lies outside the list.
void PresetMenu::handlePresetMenuResult (int result)
{
    if (result <= 0)
        return;

    if (result <= (int) factoryPresets().size())
    {
        processorRef.applyPreset (result - 1);
        return;
    }

    switch (result)
    {
        case savePresetItem:   savePreset();       return;
        case renamePresetItem: renamePreset();     return;
        case deletePresetItem: deletePreset();     return;
        case useAsDefaultItem: useAsDefault();     return;
        case resetDefaultItem: resetDefault();     return;
        case showFolderItem:   showPresetFolder(); return;
        default: break;
    }

    const auto index = (size_t) (result - firstUserPresetItem);

    if (result < firstUserPresetItem || index >= listedUserPresets.size())
        return;

    applyUserPresetFile (listedUserPresets[index]);
}

// Nothing is applied when the file cannot be read. The processor is given the path relative to the
// library, from which currentUserPresetFile later finds the file again.
void PresetMenu::applyUserPresetFile (const PresetLibrary::Entry& entry)
{
    // Read again: the file may have changed since the folder was listed.
    const auto read = library.readToApply (entry.file, processorRef.presetParameters);

    if (! read.isValid())
    {
        showProblem ("Preset", "\"" + entry.name + "\" cannot be applied: " + read.problem + ".");
        return;
    }

    processorRef.applyUserPreset (read.preset, library.relativePathOf (entry.file));
}

// An empty path means that the current preset is not a user's file. The empty juce::File returned
// then is what the other methods test for, and it disables Rename and Delete in the menu.
juce::File PresetMenu::currentUserPresetFile() const
{
    const auto path = processorRef.getCurrentPresetFile();
    return path.isEmpty() ? juce::File() : library.fileAt (path);
}

void PresetMenu::showProblem (const juce::String& title, const juce::String& problem)
{
    prompt.confirm (title, problem, "OK", [] (const juce::String&) { return juce::String(); });
}

void PresetMenu::savePreset()
{
    // Used both for a new file and for a confirmed replacement. Each callback keeps its own copy,
    // as it may run after savePreset has returned.
    const auto saveAs = [this] (const PresetName& name, const juce::File& file)
    {
        const auto& parameters = processorRef.presetParameters;
        const auto saved = library.save ({ name.name, currentValuesOf (parameters) }, parameters, file);

        if (saved.failed())
            return saved.getErrorMessage();

        processorRef.presetSavedAs (name.name, library.relativePathOf (file));
        return juce::String();
    };

    // The name is offered only when the current preset is a user's; otherwise the field starts
    // empty.
    const auto current = currentUserPresetFile() != juce::File() ? processorRef.getCurrentPresetName() : juce::String();

    prompt.ask ("Save preset", current, "Save", [this, saveAs] (const juce::String& typed)
    {
        const auto name = PresetName::check (typed);

        if (! name.isValid())
            return name.problem;

        const auto file = library.fileFor (name);

        if (! file.exists())
            return saveAs (name, file);

        // The second question decides whether anything is saved; the empty string returned after
        // it only ends the first without a problem.
        prompt.confirm ("Save preset", "A preset called \"" + name.name + "\" already exists. Replace it?", "Replace",
                        [saveAs, name, file] (const juce::String&) { return saveAs (name, file); });
        return juce::String();
    });
}

void PresetMenu::renamePreset()
{
    const auto file = currentUserPresetFile();

    if (file == juce::File())
        return;

    prompt.ask ("Rename preset", processorRef.getCurrentPresetName(), "Rename", [this, file] (const juce::String& typed)
    {
        const auto name = PresetName::check (typed);
        juce::File renamed;

        // renamed is filled in by the library and is used only after success, to give the
        // processor the file's new path.
        if (const auto result = library.rename (file, name, renamed); result.failed())
            return result.getErrorMessage();

        processorRef.renameCurrentPreset (name.name, library.relativePathOf (renamed));
        return juce::String();
    });
}

void PresetMenu::deletePreset()
{
    const auto file = currentUserPresetFile();

    if (file == juce::File())
        return;

    const auto name = processorRef.getCurrentPresetName();

    prompt.confirm ("Delete preset", "Delete \"" + name + "\"? This cannot be undone.", "Delete", [this, file, name] (const juce::String&)
    {
        if (const auto result = library.remove (file); result.failed())
            return result.getErrorMessage();

        // The settings stay as they are; they are just no longer a saved preset.
        processorRef.renameCurrentPreset (name, {});
        return juce::String();
    });
}

void PresetMenu::useAsDefault()
{
    const auto& parameters = processorRef.presetParameters;

    // Stores the values as they are now, modified or not, under the current preset's name. Only a
    // failure is reported.
    if (const auto saved = library.saveDefault ({ processorRef.getCurrentPresetName(), currentValuesOf (parameters) }, parameters); saved.failed())
        showProblem ("Use as default", saved.getErrorMessage());
}

void PresetMenu::resetDefault()
{
    if (const auto reset = library.resetDefault(); reset.failed())
        showProblem ("Reset default", reset.getErrorMessage());
}

void PresetMenu::showPresetFolder()
{
    const auto folder = library.getFolder();

    // createDirectory also succeeds when the folder already exists, so this stops only when there
    // is no folder to show.
    if (const auto created = folder.createDirectory(); created.failed())
    {
        showProblem ("Preset folder", created.getErrorMessage());
        return;
    }

#if JUCE_LINUX || JUCE_BSD
    // JUCE opens documents on Linux through a shell command line, where a folder's name could be
    // taken for shell syntax; the file manager gets the path as one argument instead.
    juce::ChildProcess opener;
    // With stream flags of 0 the program's output is not captured, and JUCE leaves the process
    // running when opener goes out of scope.
    opener.start (juce::StringArray { "xdg-open", folder.getFullPathName() }, 0);
#else
    folder.startAsProcess();
#endif
}

} // namespace cp
