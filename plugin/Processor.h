#pragma once

#include "dsp/ColourStage.h"
#include "dsp/Compressor.h"
#include "dsp/SampleDelay.h"
#include "editor/EditableProcessor.h"
#include "plugin/SettlingValue.h"
#include "state/Parameters.h"
#include "state/PresetLibrary.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cmath>
#include <atomic>

namespace cp
{

/** The plug-in's audio processor: parameters, the signal path and the meter values.

    Per block: input peak -> NaN and infinite samples replaced by silence -> dry copy ->
    (Mid-Side: encoded) -> lookahead delay, the detector hearing the signal before it, or the
    side-chain key when External is on and the host has connected it -> compressor -> (Mid-Side:
    decoded) -> colour stage -> dry path delayed by the latency -> ramped dry/wet mix and output
    gain -> (Listen: what the detector heard, delayed alike, instead) -> output peak.

    The latency is the colour stage's plus the lookahead. The lookahead the audio path runs with
    is the parameter's value once it has settled (a drag or a ramp is one change, when it ends),
    taken up and announced to the host from the message thread by the processor's timer. A
    prepare takes up the parameter's value at once and leaves the announcement to the timer.
*/
class Processor final : public EditableProcessor,
                        private juce::Timer
{
public:
    Processor();

    /** Stops the timer first: a host may destroy the processor on a thread of its own. */
    ~Processor() override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** A layout of this processor's buses: main input and output with mainChannels channels (1 or
        2), and the side-chain key with keyChannels (0 leaves it disabled). */
    static BusesLayout makeLayout (int mainChannels, int keyChannels = 0);

    void applyPreset (int index) override;
    void applyUserPreset (const Preset& preset, const juce::String& relativePath) override;
    juce::String getCurrentPresetName() const override;
    juce::String getCurrentPresetFile() const override;
    bool isPresetModified() const override;
    void presetSavedAs (const juce::String& name, const juce::String& relativePath) override;
    void renameCurrentPreset (const juce::String& name, const juce::String& relativePath) override;

    Slot getActiveSlot() const override;
    void selectSlot (Slot slot) override;
    void copyActiveSlotToOther() override;

    float staticCurveOutputDb (float inputDb) const override;

    /** A new instance starts from the user's default when one is set: the host's new instances
        do (createPluginFilter), a restored state replaces it, and the tools start from Init. */
    void startFromDefault (const PresetLibrary& library);

    /** Message thread: takes up the lookahead parameter at once, without waiting for it to
        settle, and gives the host the latency that follows. For the tools, which set the
        parameters, prepare and then read the latency. */
    void settleLatency();

    /** How long the lookahead must stay the same before the audio path and the latency follow. */
    static constexpr juce::uint32 lookaheadSettleMs = 200;

    //==============================================================================
    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    using juce::AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    /** A parameter's value as the audio path reads it. JUCE stores whatever a host sets, a NaN
        included, which would stay in the smoothers and the filters for good: that reads as the
        parameter's default. */
    float parameter (ParameterIndex index) const noexcept
    {
        const auto value = parameterValues[index]->load();
        return std::isfinite (value) ? value : parameterDefaults[index];
    }

    /** Brings every restored parameter value into its parameter's range. */
    void sanitiseRestoredValues (juce::ValueTree& restored) const;

    /** Sets the preset parameters, each inside its own host-notified gesture. */
    void applyValues (const PresetValues& values);

    /** Records the applied preset: its name, its file (empty for a factory preset) and the values
        it gave, which the modified mark compares with. */
    void recordPreset (const juce::String& name, const juce::String& relativePath);

    /** The live settings with their preset's name, file and values, as an A/B slot keeps them. */
    juce::ValueTree snapshotSlot() const;

    /** Starts the A/B comparison afresh: A active, B the same as A. */
    void startComparison();

    /** Gives a restored state without a valid A/B comparison one: A active, B the same as A. */
    void ensureComparison (juce::ValueTree& restored) const;

    /** Number of channels that the signal path processes for the current layout (0, 1 or 2). */
    int getNumProcessedChannels (const juce::AudioBuffer<float>& buffer) const noexcept;

    /** Where the detector listens this block, and how many channels it hears: the key (coded as
        the main path is) when External is on and the host has connected the key bus, and
        otherwise the main path (as the block holds it now, before the lookahead delays it). */
    DetectorRouting routeDetector (juce::AudioBuffer<float>& buffer, int numChannels, bool midSide, bool listening) noexcept;

    /** Points `key` at the side-chain bus's channels; returns how many (0 while the bus is off). */
    int getKeyChannels (const juce::AudioBuffer<float>& buffer, std::array<const float*, 2>& key) const noexcept;

    /** Side-chain listen: the output channels become what the detector heard, delayed by the latency. */
    void replaceWithHeard (float* const* channels, int numChannels, int numHeard, int numSamples) noexcept;

    /** What the compressor runs with for the parameters as they are now. */
    CompressorSettings currentCompressorSettings() const noexcept;

    /** Adds the block to the meter frame being filled, and publishes each frame it completes. */
    void publishMeterFrames (const float* const* input, const float* const* output, int numChannels, int numSamples) noexcept;

    /** Message thread: takes up a settled lookahead and announces a changed latency. */
    void timerCallback() override;

    /** The audio path's lookahead for `lookaheadMs`: whole samples at the prepared rate. */
    void applyLookahead (float lookaheadMs) noexcept;

    /** Message thread: tells the host the latency when it differs from what the host was told. */
    void announceLatency();

    /** The delay lines' lengths for the applied lookahead; they crossfade to a new one. */
    void followLookahead() noexcept;

    /** Clears the output channels that carry no processed signal. */
    void clearSurplusOutputs (juce::AudioBuffer<float>& buffer, int numProcessed) const noexcept;

    /** Calls process on consecutive chunks of at most the prepared capacity; false if the block fits. */
    template <typename Process>
    bool processInChunks (juce::AudioBuffer<float>& buffer, Process&& process);

    Compressor compressor;
    ColourStage colour;
    SampleDelay lookaheadDelay;
    juce::AudioBuffer<float> detectorBuffer; // what the detector hears when that is not the main path
    std::array<const float*, 2> keyPointers {}; // the block's side-chain key, as the host gives it
    SampleDelay dryDelay;
    juce::AudioBuffer<float> dryBuffer;
    SampleDelay listenDelay;
    juce::AudioBuffer<float> heardBuffer;
    bool wasListening = false;

    /** The lookahead: the parameter as the message thread watches it settle, and in samples at the
        prepared rate as the audio path runs with it; the colour stage's latency and the rate, for
        the message thread. */
    SettlingValue requestedLookahead { lookaheadSettleMs };
    std::atomic<int> lookaheadSamples { 0 };
    std::atomic<int> colourLatency { 0 };
    std::atomic<double> preparedSampleRate { 48000.0 };

    /** The meter frame being filled: its peaks, its deepest gain change and how many samples it has. */
    MeterFrame pendingFrame;
    float pendingInputPeak = 0.0f;
    float pendingOutputPeak = 0.0f;
    int pendingSamples = 0;
    DetectorChannels detectorChannels = DetectorChannels::linked; // the block's
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixSmoothed;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGainSmoothed;
    std::array<std::atomic<float>*, numParameters> parameterValues {};
    std::array<float, numParameters> parameterDefaults {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Processor)
};

} // namespace cp
