#include "tools/ParameterSettings.h"

#include "state/Parameters.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace cp::render
{

namespace
{
UsageError settingError (const juce::String& message)
{
    return UsageError (message, UsageError::Hint::none);
}

/** The whole text as a finite number. */
std::optional<double> parseNumber (const juce::String& text)
{
    const auto chars = text.toStdString();

    if (chars.empty() || std::isspace ((unsigned char) chars.front()))
        return std::nullopt;

    char* end = nullptr;
    const auto value = std::strtod (chars.c_str(), &end);

    if (*end != '\0' || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

juce::String rangeText (const juce::NormalisableRange<float>& range)
{
    return juce::String (range.start) + " to " + juce::String (range.end);
}

/** The parameter's normalised value for a setting, or an error if the setting is unusable. */
float normalisedValue (const juce::RangedAudioParameter& parameter, const ParameterSetting& setting)
{
    const auto value = parseNumber (setting.value);

    if (! value.has_value())
        throw settingError (setting.id + " needs a number, not '" + setting.value + "'");

    const auto& range = parameter.getNormalisableRange();

    if (*value < (double) range.start || *value > (double) range.end)
        throw settingError (setting.id + " must be from " + rangeText (range) + ", not " + setting.value);

    return parameter.convertTo0to1 ((float) *value);
}
} // namespace

void applyParameterSettings (juce::AudioProcessorValueTreeState& state, const std::vector<ParameterSetting>& settings)
{
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;

    for (const auto& setting : settings)
    {
        auto* parameter = state.getParameter (setting.id);

        if (parameter == nullptr)
            throw settingError ("unknown parameter '" + setting.id + "' (known: "
                                + parameterIds().joinIntoString (", ") + ")");

        changes.emplace_back (parameter, normalisedValue (*parameter, setting));
    }

    for (const auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);
}

juce::String describeParameters (const juce::AudioProcessorValueTreeState& state)
{
    juce::String text;

    for (const auto& id : parameterIds())
    {
        const auto* parameter = state.getParameter (id);

        text << "  " << id.paddedRight (' ', 14) << parameter->getName (64).paddedRight (' ', 16)
             << rangeText (parameter->getNormalisableRange()).paddedRight (' ', 12)
             << "default " << parameter->getText (parameter->getDefaultValue(), 64);

        if (parameter->isDiscrete())
        {
            juce::StringArray choices;

            for (const auto& name : parameter->getAllValueStrings())
                choices.add (juce::String (choices.size()) + " = " + name);

            text << " (" << choices.joinIntoString (", ") << ")";
        }

        text << "\n";
    }

    return text;
}

} // namespace cp::render
