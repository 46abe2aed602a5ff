#pragma once

#include "editor/EditableProcessor.h"
#include "state/PresetLibrary.h"
#include "ui/Prompt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace cp
{

/** The preset commands behind the name plate: stepping through the presets, the preset menu and
    what its items do (apply a factory or user preset, save, rename, delete, the default for new
    instances, the preset folder), asking through the window's dialog where a command asks
    something. The editor creates it, lays out the plate and the menu's anchor, and wires them to
    it; it reads the preset folder only when a menu opens or a command runs. */
class PresetMenu
{
public:
    /** `anchor` is where the menu opens: over the name plate, carrying the editor's scale. */
    PresetMenu (EditableProcessor& processor, qrwui::Prompt& prompt, juce::Component& anchor,
                PresetLibrary library = PresetLibrary());

    /** Applies the preset `direction` (-1 or +1) steps away from the current one, through the
        factory presets and then the user's, wrapping round. */
    void stepPreset (int direction);

    /** The preset menu's items beside the presets. */
    enum MenuItem
    {
        savePresetItem = 10001,
        renamePresetItem,
        deletePresetItem,
        useAsDefaultItem,
        resetDefaultItem,
        showFolderItem,
        firstUserPresetItem = 20001 ///< user preset i (in the order of the last listing) is this + i
    };

    /** The factory presets as one sub-menu per category (item i + 1 is preset i), the user's
        presets under "User" as the preset folder holds them (a sub-folder is a sub-menu; a file
        that cannot be applied is greyed, with the reason), then the preset commands. Reads the
        preset folder. */
    juce::PopupMenu createPresetMenu();

    /** Opens the preset menu at the anchor without blocking. */
    void showPresetMenu();

    /** What the preset menu calls with its result. It holds only a weak reference to this, so a
        result that arrives after the editor has gone is ignored. A factory preset applies at
        once; any other item is carried out by the message loop, once the menu has gone. */
    std::function<void (int)> createPresetMenuCallback();

    /** Carries out a preset menu item. */
    void handlePresetMenuResult (int result);

    /** The preset commands, each through the dialog where it asks something. */
    void savePreset();
    void renamePreset();
    void deletePreset();
    void useAsDefault();
    void resetDefault();
    void showPresetFolder();

    /** The user's presets, where the editor keeps them. */
    PresetLibrary& getLibrary() noexcept { return library; }

private:
    /** Reads a user preset's file and applies it, or says why it cannot be applied. */
    void applyUserPresetFile (const PresetLibrary::Entry& entry);

    /** The user preset that the processor last applied, if its file is still in the folder. */
    juce::File currentUserPresetFile() const;

    /** Shows a problem in the dialog, with only an OK to close it. */
    void showProblem (const juce::String& title, const juce::String& problem);

    EditableProcessor& processorRef;
    qrwui::Prompt& prompt;
    juce::Component& anchor;
    PresetLibrary library;
    std::vector<PresetLibrary::Entry> listedUserPresets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetMenu)
    JUCE_DECLARE_NON_COPYABLE (PresetMenu)
};

} // namespace cp
