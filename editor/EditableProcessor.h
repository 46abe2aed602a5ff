#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace cp
{

/** What the editor sees of the processor it edits: the parameter tree its controls bind to, the
    factory-preset selection behind its name plate and the meter feed behind its meters.

    The plug-in's processor derives from it, so the editor depends on nothing above it. */
class EditableProcessor : public juce::AudioProcessor
{
public:
    EditableProcessor (const BusesProperties& buses, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : juce::AudioProcessor (buses),
          apvts (*this, nullptr, "QRWCompressor", std::move (layout))
    {
    }

    /** Sets every parameter from factory preset `index`, each inside its own host-notified
        gesture, then records the preset's name. Indices outside the bank are ignored. */
    virtual void applyPreset (int index) = 0;

    /** Name of the last applied factory preset ("Init" until one is applied). */
    virtual juce::String getCurrentPresetName() const = 0;

    juce::AudioProcessorValueTreeState apvts;

    /** Meter feed, written once per block by the audio thread. The editor reads all three and
        writes -120 back into the two levels after reading them. */
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputLevelDb { -120.0f };
    std::atomic<float> outputLevelDb { -120.0f };
};

} // namespace cp
