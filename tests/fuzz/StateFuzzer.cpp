// Feeds arbitrary bytes to the processor as a saved state, then processes a block and saves the
// state again: nothing may crash, every parameter must stay in its range, the output finite,
// and the saved state must restore to the same values. The same bytes are then read as a preset
// file and applied: every value finite and in range, and the preset written again reads back to
// the same values.

#include "FuzzTarget.h"

#include "plugin/Processor.h"
#include "state/Parameters.h"
#include "state/PresetFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

void requireParametersInRange (cp::Processor& processor)
{
    for (const auto& id : cp::parameterIds())
    {
        const auto value = processor.apvts.getRawParameterValue (id)->load();
        const auto range = processor.apvts.getParameterRange (id);
        require (value >= range.start && value <= range.end);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    cp::fuzz::initialiseJuce();

    cp::Processor processor;
    processor.setStateInformation (data, (int) size);
    requireParametersInRange (processor);

    processor.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, 0.5f * std::sin (0.05f * (float) i));

    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            require (std::isfinite (buffer.getSample (c, i)));

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    cp::Processor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());

    for (const auto& id : cp::parameterIds())
        require (restored.apvts.getRawParameterValue (id)->load() == processor.apvts.getRawParameterValue (id)->load());

    require (restored.getCurrentPresetName() == processor.getCurrentPresetName());

    const auto parameters = cp::presetParametersOf (processor.apvts);
    const auto read = cp::PresetFile::fromBytes (data, size, parameters);

    if (read.isValid())
    {
        for (size_t i = 0; i < cp::numPresetParameters; ++i)
        {
            const auto& range = parameters[i]->getNormalisableRange();
            require (std::isfinite (read.preset.values[i]) && read.preset.values[i] >= range.start && read.preset.values[i] <= range.end);
        }

        processor.applyUserPreset (read.preset, {});
        requireParametersInRange (processor);

        const auto again = cp::PresetFile::fromXml (*cp::PresetFile::toXml (read.preset, parameters), parameters);
        require (again.isValid() && again.preset.values == read.preset.values);
    }

    return 0;
}
