// Presets and A/B comparison: applying factory and user presets, the remembered preset and the
// modified mark, the default for new instances, and the two settings slots kept in the state.

#include "plugin/Processor.h"
#include "state/FactoryPresets.h"
#include "state/NumberText.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace cp
{

namespace
{
/** The state's record of the applied preset beside its name: its file in the preset folder
    (empty for a factory preset) and the values it gave, which the modified mark compares with. */
const juce::Identifier presetFileProperty { "presetFile" };
const juce::Identifier presetValuesProperty { "presetValues" };

/** The A/B comparison: which slot is active, and the other slot's settings as a preset element
    that also carries its preset's file and values. */
const juce::Identifier comparisonType { "AB" };
const juce::Identifier activeProperty { "active" };

juce::String valuesToText (const PresetValues& values)
{
    juce::String text;

    for (const auto value : values)
        text << (text.isEmpty() ? "" : " ") << NumberText::shortest (value);

    return text;
}

/** The recorded values, or nothing when the text is not a list of them. A list from the first
    release, shorter, leaves the parameters added since at their defaults. */
std::optional<PresetValues> valuesFromText (const juce::String& text, const PresetParameters& parameters)
{
    const auto parts = juce::StringArray::fromTokens (text, " ", {});

    if (parts.size() != (int) numPresetParameters && parts.size() != (int) numFirstReleasePresetParameters)
        return std::nullopt;

    PresetValues values {};

    for (size_t i = 0; i < numPresetParameters; ++i)
        values[i] = parameters[i]->convertFrom0to1 (parameters[i]->getDefaultValue());

    for (size_t i = 0; i < (size_t) parts.size(); ++i)
    {
        const auto part = parts[(int) i].toStdString();
        const auto [end, error] = std::from_chars (part.data(), part.data() + part.size(), values[i]);

        if (error != std::errc() || end != part.data() + part.size() || ! std::isfinite (values[i]))
            return std::nullopt;
    }

    return values;
}

bool sameValues (const PresetValues& a, const PresetValues& b, const PresetParameters& parameters)
{
    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        const auto& range = parameters[i]->getNormalisableRange();

        if (std::abs (a[i] - b[i]) > 1.0e-6f * (range.end - range.start))
            return false;
    }

    return true;
}
} // namespace

//==============================================================================
void Processor::applyValues (const PresetValues& values)
{
    const auto& parameters = presetParameters;

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        auto* parameter = apvts.getParameter (parameters[i]->getParameterID());
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (values[i]));
        parameter->endChangeGesture();
    }
}

void Processor::recordPreset (const juce::String& name, const juce::String& relativePath)
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.setProperty (presetFileProperty, relativePath, nullptr);
    apvts.state.setProperty (presetValuesProperty, valuesToText (currentValuesOf (presetParameters)), nullptr);
    apvts.state.setProperty (presetProperty, name, nullptr);
}

void Processor::applyPreset (int index)
{
    const auto& presets = factoryPresets();

    if (index < 0 || index >= (int) presets.size())
        return;

    const auto& preset = presets[(size_t) index];
    applyValues (preset.values);
    recordPreset (preset.name, {});
}

void Processor::applyUserPreset (const Preset& preset, const juce::String& relativePath)
{
    applyValues (preset.values);
    recordPreset (preset.name, relativePath);
}

juce::String Processor::getCurrentPresetName() const
{
    const juce::ScopedLock lock (stateLock);
    return apvts.state.getProperty (presetProperty, "Init").toString();
}

juce::String Processor::getCurrentPresetFile() const
{
    const juce::ScopedLock lock (stateLock);
    return apvts.state.getProperty (presetFileProperty).toString();
}

void Processor::presetSavedAs (const juce::String& name, const juce::String& relativePath)
{
    recordPreset (name, relativePath);
}

void Processor::renameCurrentPreset (const juce::String& name, const juce::String& relativePath)
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.setProperty (presetFileProperty, relativePath, nullptr);
    apvts.state.setProperty (presetProperty, name, nullptr);
}

bool Processor::isPresetModified() const
{
    const juce::ScopedLock lock (stateLock);
    auto loaded = valuesFromText (apvts.state.getProperty (presetValuesProperty).toString(), presetParameters);

    // A state from before the values were recorded: a factory preset's are known, a user's are not.
    if (! loaded.has_value() && getCurrentPresetFile().isEmpty())
        if (const auto index = findFactoryPreset (getCurrentPresetName()); index >= 0)
            loaded = factoryPresets()[(size_t) index].values;

    const auto& parameters = presetParameters;
    return loaded.has_value() && ! sameValues (*loaded, currentValuesOf (parameters), parameters);
}

void Processor::startFromDefault (const PresetLibrary& library)
{
    if (const auto preset = library.loadDefault (presetParameters))
    {
        applyValues (preset->values);
        recordPreset (preset->name, {});

        startComparison();
    }
}

//==============================================================================
juce::ValueTree Processor::snapshotSlot() const
{
    const juce::ScopedLock lock (stateLock);
    const auto& parameters = presetParameters;
    auto slot = juce::ValueTree::fromXml (*PresetFile::toXml ({ getCurrentPresetName(), currentValuesOf (parameters) }, parameters));
    slot.setProperty (presetFileProperty, getCurrentPresetFile(), nullptr);
    slot.setProperty (presetValuesProperty, apvts.state.getProperty (presetValuesProperty), nullptr);
    return slot;
}

void Processor::ensureComparison (juce::ValueTree& state) const
{
    auto comparison = state.getChildWithName (comparisonType);

    if (comparison.isValid() && comparison.getChildWithName (PresetFile::rootTag).isValid())
    {
        if (comparison[activeProperty] != "B")
            comparison.setProperty (activeProperty, "A", nullptr);

        return;
    }

    state.removeChild (comparison, nullptr);

    // The other slot is what the restored state itself holds: its values (taken from the state,
    // which has not reached the parameters yet) and its preset.
    const auto& parameters = presetParameters;
    auto values = currentValuesOf (parameters);

    for (size_t i = 0; i < numPresetParameters; ++i)
    {
        const auto child = state.getChildWithProperty ("id", parameters[i]->getParameterID());

        if (child.isValid() && child.hasProperty ("value"))
            values[i] = (float) (double) child["value"];
    }

    auto slot = juce::ValueTree::fromXml (*PresetFile::toXml ({ state.getProperty (presetProperty, "Init").toString(), values }, parameters));
    slot.setProperty (presetFileProperty, state[presetFileProperty], nullptr);
    slot.setProperty (presetValuesProperty, state[presetValuesProperty], nullptr);

    state.appendChild (juce::ValueTree (comparisonType, { { activeProperty, "A" } }, { slot }), nullptr);
}

Processor::Slot Processor::getActiveSlot() const
{
    const juce::ScopedLock lock (stateLock);
    return apvts.state.getChildWithName (comparisonType)[activeProperty] == "B" ? Slot::b : Slot::a;
}

void Processor::selectSlot (Slot slot)
{
    if (slot == getActiveSlot())
        return;

    const auto& parameters = presetParameters;
    juce::ValueTree stored;
    PresetFile::ReadResult read;
    const auto leaving = snapshotSlot();

    {
        const juce::ScopedLock lock (stateLock);
        stored = apvts.state.getChildWithName (comparisonType).getChildWithName (PresetFile::rootTag).createCopy();

        // The stored slot is read with the same defence as a preset file.
        if (const auto xml = stored.createXml())
            read = PresetFile::fromXml (*xml, parameters);
    }

    // The host hears of the new values outside the lock.
    applyValues (read.isValid() ? read.preset.values : currentValuesOf (parameters));

    const juce::ScopedLock lock (stateLock);
    auto comparison = apvts.state.getChildWithName (comparisonType);
    const auto loaded = valuesFromText (stored[presetValuesProperty].toString(), parameters);
    apvts.state.setProperty (presetFileProperty, stored[presetFileProperty].toString(), nullptr);
    apvts.state.setProperty (presetValuesProperty, loaded.has_value() ? valuesToText (*loaded) : juce::String(), nullptr);
    apvts.state.setProperty (presetProperty, read.isValid() && read.preset.name.isNotEmpty() ? read.preset.name : juce::String ("Init"), nullptr);

    comparison.removeChild (comparison.getChildWithName (PresetFile::rootTag), nullptr);
    comparison.appendChild (leaving, nullptr);
    comparison.setProperty (activeProperty, slot == Slot::b ? "B" : "A", nullptr);
}

void Processor::copyActiveSlotToOther()
{
    const juce::ScopedLock lock (stateLock);
    auto comparison = apvts.state.getChildWithName (comparisonType);
    comparison.removeChild (comparison.getChildWithName (PresetFile::rootTag), nullptr);
    comparison.appendChild (snapshotSlot(), nullptr);
}

void Processor::startComparison()
{
    const juce::ScopedLock lock (stateLock);
    apvts.state.removeChild (apvts.state.getChildWithName (comparisonType), nullptr);
    apvts.state.appendChild (juce::ValueTree (comparisonType, { { activeProperty, "A" } }, { snapshotSlot() }), nullptr);
}

} // namespace cp
