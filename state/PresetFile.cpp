#include "state/PresetFile.h"

#include "state/NumberText.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <optional>

namespace cp
{

PresetParameters presetParametersOf (const juce::AudioProcessorValueTreeState& state)
{
    PresetParameters parameters {};

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        parameters[i] = state.getParameter (parameterIds()[(int) presetParameterIndices[i]]);
        jassert (parameters[i] != nullptr);
    }

    return parameters;
}

PresetValues currentValuesOf (const PresetParameters& parameters)
{
    PresetValues values {};

    for (size_t i = 0; i < numPresetParameters; ++i)
        values[i] = parameters[i]->convertFrom0to1 (parameters[i]->getValue());

    return values;
}

namespace PresetFile
{
namespace
{
bool isChoice (const juce::RangedAudioParameter& parameter)
{
    return parameter.isDiscrete() || parameter.isBoolean();
}

float defaultOf (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getDefaultValue());
}

/** What the parameter's own text puts after the number, e.g. " dB" or ":1", taken from the text
    of its largest value (which is always a number). */
juce::String unitSuffixOf (const juce::RangedAudioParameter& parameter)
{
    const auto text = parameter.getText (1.0f, 64);
    return text.substring (text.initialSectionContainingOnly ("0123456789.+-").length());
}

/** The number at the start of `text`, with the rest of the text, or nothing when it does not
    start with a finite number. Independent of the C locale, which a host may have changed. */
std::optional<std::pair<double, juce::String>> leadingNumber (const juce::String& text)
{
    auto utf8 = text.trim().toStdString();

    if (! utf8.empty() && utf8.front() == '+')
        utf8.erase (0, 1);

    double number = 0.0;
    const auto* end = utf8.data() + utf8.size();
    const auto [rest, error] = std::from_chars (utf8.data(), end, number);

    if (error != std::errc() || ! std::isfinite (number))
        return std::nullopt;

    return std::pair { number, juce::String::fromUTF8 (rest, (int) (end - rest)).trim() };
}

/** A name from a file as the plate can show it: printable, trimmed and of a sensible length. */
juce::String cleanName (const juce::String& name)
{
    juce::String printable;

    for (const auto character : name)
        if (character >= 0x20 && character != 0x7f)
            printable += juce::String::charToString (character);

    return printable.trim().substring (0, 100);
}
} // namespace

juce::String valueToText (const juce::RangedAudioParameter& parameter, float value)
{
    if (isChoice (parameter))
        return parameter.getText (parameter.convertTo0to1 (value), 64);

    // The fewest decimals that read back to the very same parameter value: a ratio set to 2.3 is
    // stored as the float nearest 2.2999999523, which the shortest text of that float would write
    // as "2.3000002". Only a value no short decimal reaches takes the float's own shortest text.
    const auto target = parameter.convertTo0to1 (value);
    const auto unit = unitSuffixOf (parameter);

    for (int decimals = 0; decimals <= 6; ++decimals)
    {
        char buffer[64] {};
        const auto written = std::to_chars (std::begin (buffer), std::end (buffer), (double) value, std::chars_format::fixed, decimals);
        const auto text = juce::String (buffer, (size_t) (written.ptr - buffer));

        if (parameter.convertTo0to1 (textToValue (parameter, text + unit)) == target)
            return (text == "-0" ? juce::String ("0") : text) + unit;
    }

    return NumberText::shortest (value) + unit;
}

float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();

    if (isChoice (parameter))
    {
        const auto steps = juce::jmax (2, parameter.getNumSteps());

        for (int step = 0; step < steps; ++step)
        {
            const auto normalised = (float) step / (float) (steps - 1);

            if (parameter.getText (normalised, 64).equalsIgnoreCase (text.trim()))
                return parameter.convertFrom0to1 (normalised);
        }
    }

    const auto number = leadingNumber (text);

    if (! number.has_value())
        return defaultOf (parameter);

    const auto& [value, rest] = *number;
    const auto unit = unitSuffixOf (parameter).trim();

    if (rest.isNotEmpty() && ! (unit.isNotEmpty() && rest.equalsIgnoreCase (unit)))
        return defaultOf (parameter);

    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    return isChoice (parameter) ? parameter.convertFrom0to1 (parameter.convertTo0to1 (clamped)) : clamped;
}

std::unique_ptr<juce::XmlElement> toXml (const Preset& preset, const PresetParameters& parameters)
{
    auto xml = std::make_unique<juce::XmlElement> (rootTag);
    xml->setAttribute ("formatVersion", formatVersion);
    xml->setAttribute ("pluginVersion", JucePlugin_VersionString);
    xml->setAttribute ("name", preset.name);

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        auto* element = xml->createNewChildElement ("PARAM");
        element->setAttribute ("id", parameters[i]->getParameterID());
        element->setAttribute ("value", valueToText (*parameters[i], preset.values[i]));
    }

    return xml;
}

ReadResult fromXml (const juce::XmlElement& xml, const PresetParameters& parameters)
{
    if (! xml.hasTagName (rootTag))
        return { {}, "not a QRW Compressor preset" };

    if (const auto version = xml.getIntAttribute ("formatVersion", formatVersion); version > formatVersion)
        return { {}, "made by a newer version of QRW Compressor (format " + juce::String (version) + ")" };

    ReadResult result;
    result.preset.name = cleanName (xml.getStringAttribute ("name"));

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        const auto& parameter = *parameters[i];
        const auto* element = xml.getChildByAttribute ("id", parameter.getParameterID());

        result.preset.values[i] = element != nullptr && element->hasTagName ("PARAM") && element->hasAttribute ("value")
                                      ? textToValue (parameter, element->getStringAttribute ("value"))
                                      : defaultOf (parameter);
    }

    return result;
}

ReadResult read (const juce::File& file, const PresetParameters& parameters)
{
    if (file.isDirectory())
        return { {}, "a folder, not a preset file" };

    if (! file.existsAsFile())
        return { {}, "the file does not exist" };

    if (file.getSize() > maximumFileSize)
        return { {}, "too large to be a preset" };

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return { {}, "the file cannot be read" };

    auto result = fromBytes (bytes.getData(), bytes.getSize(), parameters);

    if (result.isValid() && result.preset.name.isEmpty())
        result.preset.name = file.getFileNameWithoutExtension();

    return result;
}

ReadResult fromBytes (const void* data, size_t size, const PresetParameters& parameters)
{
    // JUCE's XML parser can read past the end of text that is not valid UTF-8: such bytes are
    // turned away before it sees them.
    const auto* text = static_cast<const char*> (data);

    if (size >= 3 && std::memcmp (text, "\xef\xbb\xbf", 3) == 0)
    {
        text += 3;
        size -= 3;
    }

    if (size > (size_t) maximumFileSize)
        return { {}, "too large to be a preset" };

    // A NUL byte is never in a preset's text, and the text would end there: say what the file is.
    if (size > 0 && std::memchr (text, 0, size) != nullptr)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        const auto utf16Mark = size >= 2 && ((bytes[0] == 0xff && bytes[1] == 0xfe) || (bytes[0] == 0xfe && bytes[1] == 0xff));
        return { {}, utf16Mark ? "UTF-16 text, not a preset file (presets are UTF-8)" : "binary data, not a preset file" };
    }

    if (! juce::CharPointer_UTF8::isValidString (text, (int) size))
        return { {}, "not UTF-8 text, not a preset file" };

    const auto document = juce::String::fromUTF8 (text, (int) size);

    if (document.trim().isEmpty())
        return { {}, "the file is empty" };

    const auto xml = juce::XmlDocument::parse (document);

    if (xml == nullptr)
        return { {}, "not an XML file" };

    return fromXml (*xml, parameters);
}

juce::Result write (const Preset& preset, const PresetParameters& parameters, const juce::File& file)
{
    if (const auto folder = file.getParentDirectory(); ! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return created;

    // XmlElement writes to a temporary file and moves it into place, so a failure part of the way
    // leaves the previous file as it was.
    if (! toXml (preset, parameters)->writeTo (file))
        return juce::Result::fail ("Could not write " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace PresetFile
} // namespace cp
