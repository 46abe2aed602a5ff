#pragma once

#include "plugin/Processor.h"

#include <juce_core/juce_core.h>

namespace cp::render
{

/** Applies what --preset names: a factory preset by its name, a preset file (a path ending in
    .qrwpreset), or one of the user's presets by the name --list-presets shows for it. Throws
    UsageError naming the nearest names for an unknown name, std::runtime_error for a preset
    file that cannot be applied. */
void applyPresetChoice (Processor& processor, const juce::String& choice, const PresetLibrary& library);

/** Writes the processor's settings as a preset file named after the file. Throws std::runtime_error. */
void savePresetFile (Processor& processor, const juce::File& file);

/** The factory presets, one per line, under their category headings, then the user's presets
    under "User" with the preset folder (one that cannot be applied says why). */
juce::String listPresets (const Processor& processor, const PresetLibrary& library);

} // namespace cp::render
