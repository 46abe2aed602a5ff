/*
 * Turns typed text into either a usable preset name or a message saying why it was refused. The
 * checks run in order on the trimmed text and the first that fails returns, so one problem is
 * reported at a time and the name stays empty whenever there is one.
 */
#include "state/PresetName.h"

namespace cp
{

namespace
{
/** Windows' device names: a file called so, with or without an extension, is the device. */
bool isReservedDeviceName (const juce::String& name)
{
    // Cutting at the first dot and trimming what is left makes "nul .tar.gz" compare as "NUL";
    // upper-casing makes the match ignore case.
    const auto stem = name.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();

    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;

    // The length test keeps longer names usable: "COM1" is reserved, "COM10" and "COM0" are not.
    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
        && juce::String ("123456789").containsChar (stem.getLastCharacter());
}
} // namespace

PresetName PresetName::check (const juce::String& typed)
{
    const auto name = typed.trim();

    if (name.isEmpty())
        return { {}, "Please enter a name." };

    for (const auto character : name)
        if (character < 0x20 || character == 0x7f)
            return { {}, "A name cannot contain control characters." };

    if (name.containsAnyOf ("/\\"))
        return { {}, "A name cannot contain / or \\." };

    if (name.containsAnyOf ("<>:\"|?*"))
        return { {}, "A name cannot contain any of < > : \" | ? *" };

    if (name.startsWithChar ('.'))
        return { {}, "A name cannot start with a dot." };

    if (name.endsWithChar ('.'))
        return { {}, "A name cannot end with a dot." };

    if (isReservedDeviceName (name))
        return { {}, "\"" + name + "\" is reserved by Windows; please choose another name." };

    if (name.length() > maximumLength)
        return { {}, "A name can have at most " + juce::String (maximumLength) + " characters." };

    return { name, {} };
}

} // namespace cp
