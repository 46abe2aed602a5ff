/*
 * Turns settings given as text into parameter changes, and parameters into a text table. Applying
 * takes two passes: the first looks up and converts each setting and throws on a bad one, the
 * second hands the collected values to the parameters, so an error leaves the state untouched.
 * Describing also gathers its rows first, since the column widths depend on all of them. Both use
 * the same range text, so an error message quotes the limits the table shows.
 */
#include "tools/ParameterSettings.h"

#include "state/NumberText.h"
#include "state/Parameters.h"

#include <cmath>
#include <optional>
#include <algorithm>
#include <utility>
#include <vector>

namespace cp::render
{

namespace
{
UsageError settingError (const juce::String& message)
{
    return UsageError (message, UsageError::Hint::none);
}

juce::String rangeText (const juce::NormalisableRange<float>& range)
{
    return juce::String (range.start) + " to " + juce::String (range.end);
}

/** The parameter's normalised value for a setting, or an error if the setting is unusable. */
float normalisedValue (const juce::RangedAudioParameter& parameter, const ParameterSetting& setting)
{
    const auto value = NumberText::readFinite (setting.value);

    if (! value.has_value())
        throw settingError (setting.id + " needs a number, not '" + setting.value + "'");

    const auto& range = parameter.getNormalisableRange();

    // Both ends of the range are allowed. The comparison is made in double, before the cast to
    // float: with an end of 20, an input of 20.0000001 is refused here, although as a float it
    // would round to 20.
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

        // An ID given twice is kept twice, and the later value wins because the changes are
        // applied in order.
        changes.emplace_back (parameter, normalisedValue (*parameter, setting));
    }

    for (const auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (value);
}

juce::String describeParameters (const juce::AudioProcessorValueTreeState& state)
{
    struct Row
    {
        juce::String id, name, range, rest;
    };

    std::vector<Row> rows;

    for (const auto& id : parameterIds())
    {
        const auto* parameter = state.getParameter (id);
        // getDefaultValue() is normalised, which is the form getText() expects, so the default
        // appears as the parameter's own text and not as a number from 0 to 1.
        Row row { id, parameter->getName (64), rangeText (parameter->getNormalisableRange()),
                  "default " + parameter->getText (parameter->getDefaultValue(), 64) };

        if (parameter->isDiscrete())
        {
            juce::StringArray choices;

            // The size before each add is the next index, so the values A and B become "0 = A, 1 =
            // B".
            for (const auto& name : parameter->getAllValueStrings())
                choices.add (juce::String (choices.size()) + " = " + name);

            row.rest << " (" << choices.joinIntoString (", ") << ")";
        }

        rows.push_back (row);
    }

    // Each column as wide as its longest entry, and two spaces between columns.
    const auto widthOf = [&rows] (juce::String Row::*column)
    {
        // The member pointer selects the column, so one lambda measures all three. If the longest
        // ID has 9 characters the width is 11, and an ID of 5 is followed by 6 spaces.
        int width = 0;

        for (const auto& row : rows)
            width = std::max (width, (row.*column).length());

        return width + 2;
    };

    const auto idWidth = widthOf (&Row::id);
    const auto nameWidth = widthOf (&Row::name);
    const auto rangeWidth = widthOf (&Row::range);
    juce::String text;

    for (const auto& row : rows)
        text << "  " << row.id.paddedRight (' ', idWidth) << row.name.paddedRight (' ', nameWidth)
             << row.range.paddedRight (' ', rangeWidth) << row.rest << "\n";

    return text;
}

} // namespace cp::render
