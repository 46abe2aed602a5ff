#pragma once

#include <juce_core/juce_core.h>

namespace cp
{

/** A name that a user typed for a preset, checked before it becomes a file name in the preset
    folder: either the name to use, or why it cannot be one.

    A name may hold letters of any language, digits, spaces and punctuation. It may not hold path
    separators or the other characters that file systems reserve, control characters, a leading
    dot (hidden files, "." and ".."), a trailing dot, or be one of Windows' reserved device names
    (CON, NUL, COM1 ... also with an extension, as in "nul.txt"). Spaces at either end are
    trimmed. A name has at most maximumLength characters. */
struct PresetName
{
    static constexpr int maximumLength = 100;

    static PresetName check (const juce::String& typed);

    juce::String name;
    juce::String problem;

    bool isValid() const noexcept { return problem.isEmpty(); }
};

} // namespace cp
