#pragma once

#include "state/MeterFrameQueue.h"
#include "state/PresetFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace cp
{

/** What the editor sees of the processor it edits: the parameter tree its controls bind to, the
    preset selection and A/B comparison behind its header and the meter feed behind its meters.

    The plug-in's processor derives from it, so the editor depends on nothing above it. */
class EditableProcessor : public juce::AudioProcessor
{
public:
    EditableProcessor (const BusesProperties& buses, juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : juce::AudioProcessor (buses),
          apvts (*this, nullptr, "QRWCompressor", std::move (layout))
    {
    }

    /** Sets every preset parameter from factory preset `index`, each inside its own
        host-notified gesture, then records the preset's name. Indices outside the bank are ignored. */
    virtual void applyPreset (int index) = 0;

    /** Applies a user's preset through the same path as a factory preset, and records its name
        and its file's path in the preset folder (PresetLibrary::relativePathOf). */
    virtual void applyUserPreset (const Preset& preset, const juce::String& relativePath) = 0;

    /** Name of the last applied preset ("Init" until one is applied). */
    virtual juce::String getCurrentPresetName() const = 0;

    /** The preset folder's path of the last applied user preset; empty for a factory preset. */
    virtual juce::String getCurrentPresetFile() const = 0;

    /** True once a preset parameter has moved away from the last applied preset's value. */
    virtual bool isPresetModified() const = 0;

    /** Records the current settings as the preset just saved under this name and file. */
    virtual void presetSavedAs (const juce::String& name, const juce::String& relativePath) = 0;

    /** Records a new name and file for the current preset, as after renaming or deleting its file. */
    virtual void renameCurrentPreset (const juce::String& name, const juce::String& relativePath) = 0;

    /** A/B comparison: two settings of the preset parameters, of which the active one plays.
        Selecting the other slot keeps the active one's settings and sets the parameters to the
        other's, as one burst of host gestures; copying makes the other slot the active one's. */
    enum class Slot
    {
        a,
        b
    };

    virtual Slot getActiveSlot() const = 0;
    virtual void selectSlot (Slot slot) = 0;
    virtual void copyActiveSlotToOther() = 0;

    /** The static curve as the audio path computes it with the settings of the moment: the
        steady output level in dB for an input level in dB, make-up and auto gain included. */
    virtual float staticCurveOutputDb (float inputDb) const = 0;

    juce::AudioProcessorValueTreeState apvts;

    /** Held around every read or change of apvts.state off the audio thread. Hosts save and
        restore state on threads of their own while the editor reads the tree on the message
        thread; a restore replaces the tree under it. Never held while the host is told of
        parameter changes, except by a restore, which the format wrappers pass on later. */
    mutable juce::CriticalSection stateLock;

    /** The preset parameters of apvts, in preset order, looked up once. */
    const PresetParameters presetParameters { presetParametersOf (apvts) };

    /** Meter feed, written once per block by the audio thread. The editor reads the gain
        reduction, and takes each level with one exchange that leaves -120 behind, so that no
        level published between its read and its reset is lost. */
    std::atomic<float> gainReductionDb { 0.0f };
    std::atomic<float> inputLevelDb { -120.0f };
    std::atomic<float> outputLevelDb { -120.0f };

    /** The level history's feed: a frame for every few milliseconds of audio, while a consumer
        listens. Prepared with the processor. */
    MeterFrameQueue meterFrames;
};

} // namespace cp
