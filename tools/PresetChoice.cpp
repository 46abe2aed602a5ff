#include "tools/PresetChoice.h"

#include "state/FactoryPresets.h"
#include "tools/RenderOptions.h"

#include <algorithm>
#include <vector>

namespace cp::render
{

namespace
{
/** Edit distance between two names, ignoring case. */
int distance (const juce::String& a, const juce::String& b)
{
    const auto x = a.toLowerCase(), y = b.toLowerCase();
    std::vector<int> row ((size_t) y.length() + 1);

    for (size_t j = 0; j < row.size(); ++j)
        row[j] = (int) j;

    for (int i = 1; i <= x.length(); ++i)
    {
        auto diagonal = row[0];
        row[0] = i;

        for (int j = 1; j <= y.length(); ++j)
        {
            const auto above = row[(size_t) j];
            row[(size_t) j] = std::min ({ above + 1, row[(size_t) j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1) });
            diagonal = above;
        }
    }

    return row.back();
}
} // namespace

int findPreset (const juce::String& name)
{
    const auto& presets = factoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (name == presets[i].name)
            return (int) i;

    std::vector<std::pair<int, juce::String>> ranked;

    for (const auto& preset : presets)
        ranked.emplace_back (distance (name, preset.name), preset.name);

    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray nearest;

    for (size_t i = 0; i < 3; ++i)
        nearest.add ("'" + ranked[i].second + "'");

    throw UsageError ("unknown preset '" + name + "'; nearest: " + nearest.joinIntoString (", ")
                          + " (--list-presets shows all)",
                      UsageError::Hint::none);
}

juce::String listPresets()
{
    juce::String text, category;

    for (const auto& preset : factoryPresets())
    {
        if (category != preset.category)
        {
            category = preset.category;
            text << category << ":\n";
        }

        text << "  " << preset.name << "\n";
    }

    return text;
}

} // namespace cp::render
