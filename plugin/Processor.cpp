/*
 * Compresses mono or stereo audio block by block, with optional lookahead, side-chain key,
 * mid-side coding and dry/wet mix, and measures it for the meters. prepareToPlay() sizes the
 * buffers and delay lines that processBlock() and processBlockBypassed() work in, so it has to run
 * before them; the constructor already runs it once. A timer on the message thread stores a
 * settled lookahead in an atomic, and the audio path takes it up at its next block. The dry and
 * listen paths have to be delayed exactly as much as the compressed one, so their lengths change
 * together with the lookahead line's.
 */
#include "plugin/Processor.h"
#include "dsp/FiniteSamples.h"
#include "dsp/MidSide.h"

#include "editor/Editor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cp
{

namespace
{
constexpr float silenceDb = -120.0f;
constexpr float colourDriveDb = 4.0f;

/** How long a change of the lookahead crossfades the delay lines, and how often the message
    thread looks for a settled one. */
constexpr double lookaheadCrossfadeMs = 10.0;
constexpr int lookaheadPollMs = 50;

/** The meter value of a block peak. An infinite peak reads as the float maximum (about 771 dB),
    a NaN one as silence, so the meters always hold a number. */
float peakToDb (float peak) noexcept
{
    return peak > 0.0f ? (float) (20.0 * std::log10 ((double) std::min (peak, std::numeric_limits<float>::max())))
                       : silenceDb;
}
} // namespace

Processor::Processor()
    : EditableProcessor (BusesProperties()
                             .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                             .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false),
                         createParameterLayout())
{
    const auto& ids = parameterIds();

    // parameter() reads these arrays by ParameterIndex, so parameterIds() has to list the IDs in
    // that same order. The pointers are looked up once here, which spares the audio thread a
    // search by name.
    for (size_t i = 0; i < parameterValues.size(); ++i)
    {
        parameterValues[i] = apvts.getRawParameterValue (ids[(int) i]);
        const auto* rangedParameter = apvts.getParameter (ids[(int) i]);
        // getDefaultValue() is normalised to 0..1, while parameter() returns values in the
        // parameter's own units, so the fallback is converted to those units.
        parameterDefaults[i] = rangedParameter->convertFrom0to1 (rangedParameter->getDefaultValue());
    }

    apvts.state.setProperty (presetProperty, "Init", nullptr);
    startComparison();

    // Ready to process (and with its latency known) before any host prepares it.
    prepareToPlay (48000.0, 512);
    // prepareToPlay() leaves the announcement to the timer, so the first latency is told here,
    // before any tick.
    setLatencySamples (colourLatency + lookaheadSamples);
    startTimer (lookaheadPollMs);
}

Processor::~Processor()
{
    stopTimer();
}

juce::AudioProcessorValueTreeState::ParameterLayout Processor::createParameterLayout()
{
    // The cp:: is needed: without it the name would find this member function, which would call
    // itself without end.
    return cp::createParameterLayout();
}

juce::AudioProcessor::BusesLayout Processor::makeLayout (int mainChannels, int keyChannels)
{
    const auto main = juce::AudioChannelSet::canonicalChannelSet (mainChannels);
    BusesLayout layout;
    // The order of the input buses matters: the main bus is 0 and the key is 1, which is where
    // isBusesLayoutSupported() and getKeyChannels() look for it.
    layout.inputBuses.add (main);
    layout.inputBuses.add (keyChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (keyChannels)
                                           : juce::AudioChannelSet::disabled());
    layout.outputBuses.add (main);
    return layout;
}

const juce::String Processor::getName() const { return "QRW Compressor"; }

void Processor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // This capacity becomes the chunk length in processInChunks(), whose loop would not advance
    // with 0. A host that announces 0 gets 16, and a block of 40 samples then runs as 16, 16 and
    // 8.
    const auto capacity = std::max (16, maximumExpectedSamplesPerBlock);

    compressor.prepare (sampleRate);
    colour.prepare (sampleRate, capacity);

    // A prepare starts afresh, with the lookahead as it is now; the delay lines are sized for the
    // longest, so that changing it never allocates.
    preparedSampleRate = sampleRate;
    colourLatency = colour.latency;
    // Uses preparedSampleRate, so the new rate has to be stored first; otherwise the lookahead
    // would be counted in samples of the previous rate.
    applyLookahead (parameter (lookaheadIndex));

    const auto longest = (int) std::lround ((double) maximumLookaheadMs * 0.001 * sampleRate);
    const auto crossfade = (int) std::lround (lookaheadCrossfadeMs * 0.001 * sampleRate);
    const auto latency = colour.latency + lookaheadSamples;
    // This line holds the lookahead alone. The dry and listen lines also need room for the colour
    // stage's latency, which the main path gathers after its lookahead.
    lookaheadDelay.prepare (longest, crossfade, lookaheadSamples);
    // The two false flags mean that old contents are neither kept nor cleared, so each working
    // buffer has to be written in a block before it is read. The last flag lets a smaller size
    // reuse the memory already allocated.
    detectorBuffer.setSize (2, capacity, false, false, true);
    dryDelay.prepare (colour.latency + longest, crossfade, latency);
    dryBuffer.setSize (2, capacity, false, false, true);
    listenDelay.prepare (colour.latency + longest, crossfade, latency);
    heardBuffer.setSize (2, capacity, false, false, true);
    wasListening = false;

    meterFrames.prepare (sampleRate);
    // A partly filled frame is dropped, so that no frame mixes samples from before and after a
    // prepare.
    pendingFrame = {};
    pendingInputPeak = pendingOutputPeak = 0.0f;
    pendingSamples = 0;

    // 20 ms, which is 960 samples at 48 kHz. Setting current and target values together below
    // makes playback start at the parameters' values instead of gliding towards them.
    const auto rampSamples = (int) std::floor (0.02 * sampleRate);
    mixSmoothed.reset (rampSamples);
    outputGainSmoothed.reset (rampSamples);
    mixSmoothed.setCurrentAndTargetValue (parameter (mixIndex) * 0.01f);
    outputGainSmoothed.setCurrentAndTargetValue ((float) std::pow (10.0, (double) parameter (outputIndex) / 20.0));
}

void Processor::releaseResources() {}

void Processor::applyLookahead (float lookaheadMs) noexcept
{
    // Only stores the number; the delay lines change when the audio path next calls
    // followLookahead(). At 44100 Hz, 1.5 ms is 66.15 samples and becomes 66.
    lookaheadSamples = (int) std::lround ((double) lookaheadMs * 0.001 * preparedSampleRate);
}

void Processor::announceLatency()
{
    // The timer comes here every 50 ms, so the comparison keeps the host from being told the same
    // latency again and again.
    if (const auto latency = colourLatency + lookaheadSamples; latency != getLatencySamples())
        setLatencySamples (latency);
}

void Processor::timerCallback()
{
    if (const auto settled = requestedLookahead.poll (parameter (lookaheadIndex), juce::Time::getMillisecondCounter()))
        applyLookahead (*settled);

    // Runs even when no lookahead has settled, because prepareToPlay() may have changed the
    // latency, for instance with a new sample rate.
    announceLatency();
}

void Processor::settleLatency()
{
    const auto lookaheadMs = parameter (lookaheadIndex);
    requestedLookahead.reset (lookaheadMs);
    applyLookahead (lookaheadMs);
    announceLatency();
}

void Processor::followLookahead() noexcept
{
    // Loaded once, so that all three lines get the same length even if the message thread stores a
    // new lookahead in the meantime. With different lengths the dry and wet signals would no
    // longer line up in the mix.
    const auto lookahead = lookaheadSamples.load();
    lookaheadDelay.setLength (lookahead);
    dryDelay.setLength (colour.latency + lookahead);
    listenDelay.setLength (colour.latency + lookahead);
}

CompressorSettings Processor::currentCompressorSettings() const noexcept
{
    CompressorSettings settings;
    settings.thresholdDb = parameter (thresholdIndex);
    settings.ratio = parameter (ratioIndex);
    settings.attackMs = parameter (attackIndex);
    settings.releaseMs = parameter (releaseIndex);
    settings.kneeDb = parameter (kneeIndex);
    settings.stereoLink = parameter (linkIndex) * 0.01f;
    settings.sidechainHz = parameter (sidechainIndex);
    settings.detection = parameter (detectorIndex) > 0.5f ? Detection::rms : Detection::peak;

    // Automatic make-up is worked out from the same threshold, ratio and knee as the compression
    // and is added to the manual value: 2 dB by hand and 4.5 dB automatic give 6.5 dB.
    const auto automaticMakeupDb = parameter (autoMakeupIndex) > 0.5f
                                       ? autoMakeupDb (settings.thresholdDb, settings.ratio, settings.kneeDb)
                                       : 0.0;
    settings.makeupDb = (float) ((double) parameter (makeupIndex) + automaticMakeupDb);
    return settings;
}

float Processor::staticCurveOutputDb (float inputDb) const
{
    const auto settings = currentCompressorSettings();
    // Input level, curve gain and make-up simply add up in decibels: -10 dB in, a gain of -7.5 dB
    // and 3 dB of make-up give -14.5 dB.
    return (float) ((double) inputDb + computeGainDb (inputDb, settings.thresholdDb, settings.ratio, settings.kneeDb)
                    + (double) settings.makeupDb);
}

void Processor::publishMeterFrames (const float* const* input, const float* const* output, int numChannels, int numSamples) noexcept
{
    const auto frameLength = meterFrames.getFrameLength();

    // Blocks and meter frames need not line up, so the block is cut where a frame fills. With a
    // frame length of 800 and 600 samples pending, a block of 512 gives 200 to complete that frame
    // and leaves 312 in the next.
    for (int start = 0; start < numSamples;)
    {
        const auto count = std::min (numSamples - start, frameLength - pendingSamples);

        for (int c = 0; c < numChannels; ++c)
        {
            pendingInputPeak = peakMagnitude (input[c] + start, count, pendingInputPeak);
            pendingOutputPeak = peakMagnitude (output[c] + start, count, pendingOutputPeak);
        }

        // The compressor's reported values are fixed for the whole block, so every frame that the
        // block touches takes in the same ones. Gain reduction is negative, hence the minimum
        // keeps the deepest.
        pendingFrame.gainReductionDb = std::min (pendingFrame.gainReductionDb, compressor.reportedGainDb);

        for (size_t c = 0; c < 2; ++c)
            pendingFrame.channelReductionDb[c] = std::min (pendingFrame.channelReductionDb[c], compressor.reportedChannelGainDb[c]);

        pendingFrame.channels = detectorChannels;

        pendingFrame.detectorDb = std::max (pendingFrame.detectorDb, compressor.reportedLevelDb);
        pendingSamples += count;
        start += count;

        // count is limited to what the frame still lacks, so the sum meets the frame length
        // exactly and cannot step over it.
        if (pendingSamples == frameLength)
        {
            pendingFrame.inputDb = peakToDb (pendingInputPeak);
            pendingFrame.outputDb = peakToDb (pendingOutputPeak);
            meterFrames.push (pendingFrame);

            pendingFrame = {};
            pendingInputPeak = pendingOutputPeak = 0.0f;
            pendingSamples = 0;
        }
    }
}

bool Processor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto isMonoOrStereo = [] (const juce::AudioChannelSet& set)
    {
        return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
    };

    const auto input = layouts.getMainInputChannelSet();
    const auto key = layouts.inputBuses.size() > 1 ? layouts.inputBuses[1] : juce::AudioChannelSet::disabled();

    // Main input and output have to match, while the key is free of them: a mono main with a
    // stereo key is accepted, mono in with stereo out is not.
    return input == layouts.getMainOutputChannelSet() && isMonoOrStereo (input)
        && (key.isDisabled() || isMonoOrStereo (key));
}

int Processor::getNumProcessedChannels (const juce::AudioBuffer<float>& buffer) const noexcept
{
    return juce::jmin (getMainBusNumInputChannels(), 2, buffer.getNumChannels());
}

void Processor::clearSurplusOutputs (juce::AudioBuffer<float>& buffer, int numProcessed) const noexcept
{
    // Bounded by the output count, because the side-chain channels follow the main ones in the
    // same buffer. Clearing them here would silence the key before getKeyChannels() reads it.
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    for (int channel = numProcessed; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

template <typename Process>
bool Processor::processInChunks (juce::AudioBuffer<float>& buffer, Process&& process)
{
    const auto capacity = dryBuffer.getNumSamples();
    const auto numSamples = buffer.getNumSamples();

    // This also ends the recursion: processBlock() calls itself for each chunk, and a chunk always
    // fits. With a capacity of 512, a block of 1200 runs as 512, 512 and 176.
    if (numSamples <= capacity)
        return false;

    for (int start = 0; start < numSamples; start += capacity)
    {
        // Refers to the host's samples: no allocation for up to 32 channels.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, juce::jmin (capacity, numSamples - start));
        juce::MidiBuffer noMidi;
        process (chunk, noMidi);
    }

    return true;
}

void Processor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = getNumProcessedChannels (buffer);
    const auto numSamples = buffer.getNumSamples();
    // Done before the early return, so that surplus outputs are silent even when there is nothing
    // to process.
    clearSurplusOutputs (buffer, numChannels);

    if (numChannels == 0 || numSamples == 0)
        return;

    if (processInChunks (buffer, [this] (auto& chunk, auto& midi) { processBlock (chunk, midi); }))
        return;

    // Input metering.
    float inputPeak = 0.0f;

    // Measured before the samples are cleaned, so that an infinite input still shows on the meter.
    for (int c = 0; c < numChannels; ++c)
        inputPeak = juce::jmax (inputPeak, buffer.getMagnitude (c, 0, numSamples));

    inputLevelDb.exchange (peakToDb (inputPeak));

    // NaN and infinite samples go on as silence, so that neither path nor any state keeps them.
    for (int c = 0; c < numChannels; ++c)
        zeroNonFinite (buffer.getWritePointer (c), numSamples);

    // Dry capture.
    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

    // Compressor, on mid and side in Mid-Side; its key, when stereo, coded alike.
    const auto settings = currentCompressorSettings();
    // Mid-Side needs two channels, so the parameter has no effect on a mono signal.
    const auto midSide = numChannels == 2 && parameter (channelsIndex) > 0.5f;
    detectorChannels = midSide ? DetectorChannels::midSide
                     : numChannels == 2 && settings.stereoLink < 1.0f ? DetectorChannels::leftRight
                                                                       : DetectorChannels::linked;
    auto* const* channels = buffer.getArrayOfWritePointers();
    followLookahead();

    if (midSide)
        MidSide::encode (channels[0], channels[1], numSamples);

    const auto listening = parameter (scListenIndex) > 0.5f;
    // The order matters here. The routing copies the main path before the delay overwrites it,
    // after any Mid-Side coding so that the detector hears mid and side, and after
    // followLookahead() so that isDelaying() answers for the current length.
    const auto routing = routeDetector (buffer, numChannels, midSide, listening);
    const auto numHeard = routing.numKeyChannels;

    lookaheadDelay.process (channels, numChannels, numSamples);
    compressor.process (channels, numChannels, numSamples, settings, routing);
    gainReductionDb.exchange (compressor.reportedGainDb);

    if (midSide)
    {
        // Back to left and right before the colour stage and the mix, since the dry copy was taken
        // before the coding.
        MidSide::decode (channels[0], channels[1], numSamples);

        // Two heard channels were coded as mid and side, whether they came from the key or the
        // main path. A single key channel was never coded and stays as it is.
        if (listening && numHeard == 2)
            MidSide::decode (routing.heard[0], routing.heard[1], numSamples);
    }

    // Colour stage, and the dry path delayed to match it.
    colour.process (channels, numChannels, numSamples, (int) parameter (colourIndex), colourDriveDb);
    dryDelay.process (dryBuffer.getArrayOfWritePointers(), numChannels, numSamples);

    // Dry/wet mix and output gain, both ramped.
    mixSmoothed.setTargetValue (parameter (mixIndex) * 0.01f);
    outputGainSmoothed.setTargetValue ((float) std::pow (10.0, (double) parameter (outputIndex) / 20.0));

    const auto* const* dry = dryBuffer.getArrayOfReadPointers();
    float outputPeak = 0.0f;

    const auto mixSample = [] (float wet, float drySample, float mix) noexcept
    {
        // The end points return one signal untouched, free of rounding. In between, wet 0.8 and
        // dry 0.4 at a mix of 0.25 give 0.4 * 0.25 + 0.4 = 0.5.
        return mix >= 1.0f ? wet
             : mix > 0.0f  ? (wet - drySample) * mix + drySample
                           : drySample;
    };

    if (mixSmoothed.isSmoothing() || outputGainSmoothed.isSmoothing())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            // Each ramp steps once per sample, outside the channel loop. Stepping per channel
            // would halve the ramp time in stereo and give left and right different gains.
            const auto mix = mixSmoothed.getNextValue();
            const auto gain = outputGainSmoothed.getNextValue();

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] = mixSample (channels[c][i], dry[c][i], mix) * gain;
        }
    }
    else
    {
        // Settled: the same arithmetic with constants, a channel at a time.
        const auto mix = mixSmoothed.getTargetValue();
        const auto gain = outputGainSmoothed.getTargetValue();

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = mixSample (channels[c][i], dry[c][i], mix) * gain;
    }

    // Replaces the finished output, so neither the mix nor the output gain touches what is heard.
    // The normal path has still run in full, which keeps its delays and envelopes current for when
    // Listen is switched off.
    if (listening)
        replaceWithHeard (channels, numChannels, numHeard, numSamples);

    // Stored only after replaceWithHeard() has read the previous value. In a chunked block the
    // second chunk therefore sees true and does not empty the delay again.
    wasListening = listening;

    for (int c = 0; c < numChannels; ++c)
        outputPeak = peakMagnitude (channels[c], numSamples, outputPeak);

    outputLevelDb.exchange (peakToDb (outputPeak));

    // The dry path holds the input delayed by the latency: in step with the output.
    if (meterFrames.isListening())
        publishMeterFrames (dry, channels, numChannels, numSamples);

    // A single processed channel feeding two outputs is duplicated.
    if (numChannels == 1 && getTotalNumOutputChannels() > 1 && buffer.getNumChannels() > 1 && ! buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

DetectorRouting Processor::routeDetector (juce::AudioBuffer<float>& buffer, int numChannels, bool midSide, bool listening) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    const auto numKeyChannels = getKeyChannels (buffer, keyPointers);
    // With External on but no usable key, the detector falls back to the main path.
    const auto external = parameter (scExternalIndex) > 0.5f && numKeyChannels > 0;

    DetectorRouting routing;
    routing.numKeyChannels = external ? numKeyChannels : numChannels;
    routing.heard = listening ? heardBuffer.getArrayOfWritePointers() : nullptr;

    if (external && midSide && numKeyChannels == 2)
    {
        // The coding works in place and the key pointers are read-only, so the key is copied
        // first. A mono key has no side signal to derive and takes the next branch uncoded.
        for (int k = 0; k < 2; ++k)
            detectorBuffer.copyFrom (k, 0, keyPointers[(size_t) k], numSamples);

        MidSide::encode (detectorBuffer.getWritePointer (0), detectorBuffer.getWritePointer (1), numSamples);
        routing.key = detectorBuffer.getArrayOfReadPointers();
    }
    else if (external)
    {
        // The host's key channels, as they are.
        routing.key = keyPointers.data();
    }
    else if (lookaheadDelay.isDelaying())
    {
        // The lookahead delay is about to overwrite these channels, so the detector needs its own
        // copy of the undelayed signal. Without a lookahead the main path is still that signal,
        // and routing.key is left unset.
        for (int c = 0; c < numChannels; ++c)
            detectorBuffer.copyFrom (c, 0, buffer, c, 0, numSamples);

        routing.key = detectorBuffer.getArrayOfReadPointers();
    }

    return routing;
}

int Processor::getKeyChannels (const juce::AudioBuffer<float>& buffer, std::array<const float*, 2>& key) const noexcept
{
    const auto numKeyChannels = juce::jmin (2, getChannelCountOfBus (true, 1));

    if (numKeyChannels == 0)
        return 0;

    const auto first = getChannelIndexInProcessBlockBuffer (true, 1, 0);

    // The layout may promise more channels than the buffer carries. With a stereo main path and
    // key, the key starts at 2 and needs 4 channels; a buffer of 3 counts as having no key.
    if (first + numKeyChannels > buffer.getNumChannels())
        return 0;

    for (int k = 0; k < numKeyChannels; ++k)
        key[(size_t) k] = buffer.getReadPointer (first + k);

    return numKeyChannels;
}

void Processor::replaceWithHeard (float* const* channels, int numChannels, int numHeard, int numSamples) noexcept
{
    // What the detector heard, delayed by the latency so that it lines up with the main path. The
    // delay starts empty each time Listen is switched on.
    if (! wasListening)
        listenDelay.clear();

    auto* const* heard = heardBuffer.getArrayOfWritePointers();
    listenDelay.process (heard, numHeard, numSamples);

    for (int c = 0; c < numChannels; ++c)
    {
        // One heard channel feeds every output, and equal counts are copied one to one. What
        // remains is two heard channels on a mono output, averaged: 0.6 and 0.2 give 0.4.
        if (numHeard == numChannels || numHeard == 1)
        {
            const auto* source = heard[numHeard == 1 ? 0 : c];
            std::copy (source, source + numSamples, channels[c]);
        }
        else
        {
            // A stereo key on a mono output: both halves.
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = 0.5f * (heard[0][i] + heard[1][i]);
        }
    }
}

void Processor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Bypassed audio goes through the dry path's delay line, so it stays aligned with the
    // processed signal (and with the host's latency compensation) when bypass is toggled. NaN
    // and infinite samples enter it as silence, as they do when processing.
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = getNumProcessedChannels (buffer);
    clearSurplusOutputs (buffer, numChannels);

    for (int c = 0; c < numChannels; ++c)
        zeroNonFinite (buffer.getWritePointer (c), buffer.getNumSamples());

    // Needed here as well, so that a lookahead changed during bypass still moves the delay along
    // with the latency told to the host.
    followLookahead();

    // Works directly in the host's buffer, so the block is not cut to dryBuffer's capacity as it
    // is in processBlock().
    if (numChannels > 0)
        dryDelay.process (buffer.getArrayOfWritePointers(), numChannels, buffer.getNumSamples());
}

double Processor::getTailLengthSeconds() const { return 0.0; }
bool Processor::acceptsMidi() const { return false; }
bool Processor::producesMidi() const { return false; }

// The caller takes ownership of the editor.
juce::AudioProcessorEditor* Processor::createEditor() { return new Editor (*this); }
bool Processor::hasEditor() const { return true; }

// The presets are not offered as host programs. One fixed program is reported because some hosts
// do not cope with none.
int Processor::getNumPrograms() { return 1; }
int Processor::getCurrentProgram() { return 0; }
void Processor::setCurrentProgram (int) {}
const juce::String Processor::getProgramName (int) { return "Default"; }
void Processor::changeProgramName (int, const juce::String&) {}

} // namespace cp
