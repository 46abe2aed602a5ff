#include "tools/Measurements.h"

#include "plugin/Processor.h"
#include "state/MeterFrameQueue.h"
#include "tools/DemoSignal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

namespace cp::measure
{

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int samplesPerMs = 48;
constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** The processor's settings for one measurement, in the parameters' own units. */
struct Setup
{
    float thresholdDb = -30.0f;
    float ratio = 4.0f;
    float attackMs = 1.0f;
    float releaseMs = 20.0f;
    float kneeDb = 0.0f;
    float mixPercent = 100.0f;
    float sidechainHz = 0.0f;
    int colour = 0;
    float linkPercent = 100.0f;
    bool midSide = false;
    bool rms = false;
    float lookaheadMs = 0.0f;
};

std::unique_ptr<Processor> makeProcessor (const Setup& setup, int blockSize)
{
    auto processor = std::make_unique<Processor>();

    const auto set = [&processor] (const char* id, float value)
    {
        auto* parameter = processor->apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    };

    set ("cp_threshold", setup.thresholdDb);
    set ("cp_ratio", setup.ratio);
    set ("cp_attack", setup.attackMs);
    set ("cp_release", setup.releaseMs);
    set ("cp_knee", setup.kneeDb);
    set ("cp_makeup", 0.0f);
    set ("cp_auto", 0.0f);
    set ("cp_mix", setup.mixPercent);
    set ("cp_sidechain", setup.sidechainHz);
    set ("cp_color", (float) setup.colour);
    set ("cp_output", 0.0f);
    set ("cp_link", setup.linkPercent);
    set ("cp_channels", setup.midSide ? 1.0f : 0.0f);
    set ("cp_detector", setup.rms ? 1.0f : 0.0f);
    set ("cp_lookahead", setup.lookaheadMs);

    processor->prepareToPlay (sampleRate, blockSize);
    processor->settleLatency();
    return processor;
}

/** The drum figures' compressor: a bus setting, its detector chosen. */
Setup drumSetup (bool rms)
{
    Setup setup;
    setup.thresholdDb = -24.0f;
    setup.ratio = 4.0f;
    setup.attackMs = 5.0f;
    setup.releaseMs = 100.0f;
    setup.rms = rms;
    return setup;
}

/** The drum figures show the loop from 1.9 to 3.1 s: five hits, after the first two seconds have
    brought the release to where the loop keeps it. */
constexpr int drumFirstMs = 1900, drumLastMs = 3100;

/** Runs blocks of a mono signal through a stereo processor. */
class Runner
{
public:
    Runner (const Setup& setup, int blockSizeToUse)
        : processor (makeProcessor (setup, blockSizeToUse)), blockSize (blockSizeToUse), buffer (2, blockSizeToUse)
    {
    }

    /** Processes one block whose samples `source (i)` gives; returns the left output. */
    template <typename Source>
    const float* process (Source&& source)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = (float) source (i);
            buffer.setSample (0, i, sample);
            buffer.setSample (1, i, sample);
        }

        processor->processBlock (buffer, midi);
        return buffer.getReadPointer (0);
    }

    /** The gain reduction the processor published for its last block, in dB (0 or negative). */
    double gainReductionDb() const { return (double) processor->gainReductionDb.load(); }

    int latency() const { return processor->getLatencySamples(); }

    std::unique_ptr<Processor> processor;
    const int blockSize;

private:
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

/** Runs a stereo signal through the processor in place, in blocks of `blockSize` (at most the size
    it was prepared for), and calls `afterBlock (endSample)` after each block. */
template <typename AfterBlock>
void processStereo (Processor& processor, juce::AudioBuffer<float>& signal, int blockSize, AfterBlock&& afterBlock)
{
    juce::MidiBuffer midi;

    for (int start = 0; start < signal.getNumSamples(); start += blockSize)
    {
        const auto length = std::min (blockSize, signal.getNumSamples() - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, length);
        processor.processBlock (block, midi);
        afterBlock (start + length);
    }
}

/** A sine whose phase runs on from block to block, so that a change of level or frequency is a
    step, not a click. */
class Oscillator
{
public:
    double next (double peak, double frequencyHz)
    {
        const auto value = peak * std::sin (phase);
        phase = std::fmod (phase + twoPi * frequencyHz / sampleRate, twoPi);
        return value;
    }

private:
    double phase = 0.0;
};

double toDb (double linear, double floorDb = -200.0)
{
    return linear > 0.0 ? std::max (floorDb, 20.0 * std::log10 (linear)) : floorDb;
}

double fromDb (double decibels)
{
    return std::pow (10.0, decibels / 20.0);
}

//==============================================================================
// The spectra are analysed in double precision: JUCE's FFT works in single precision, whose
// rounding noise (about -140 dBFS) would hide the very harmonics the figures are there to show.

/** In-place radix-2 FFT of a power-of-two length. */
void fft (std::vector<std::complex<double>>& data)
{
    const auto n = data.size();

    for (size_t i = 1, j = 0; i < n; ++i)
    {
        auto bit = n >> 1;

        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;

        j ^= bit;

        if (i < j)
            std::swap (data[i], data[j]);
    }

    for (size_t length = 2; length <= n; length <<= 1)
    {
        const auto step = std::polar (1.0, -twoPi / (double) length);

        for (size_t start = 0; start < n; start += length)
        {
            std::complex<double> w (1.0);

            for (size_t k = 0; k < length / 2; ++k, w *= step)
            {
                const auto even = data[start + k];
                const auto odd = data[start + k + length / 2] * w;
                data[start + k] = even + odd;
                data[start + k + length / 2] = even - odd;
            }
        }
    }
}

/** The level in dBFS of the sine at bin `bin` of an N-point capture (a whole number of periods). */
double binLevelDb (const std::vector<std::complex<double>>& spectrum, size_t bin)
{
    return toDb (2.0 * std::abs (spectrum[bin]) / (double) spectrum.size());
}

constexpr int spectrumOrder = 16;
constexpr size_t spectrumSize = (size_t) 1 << spectrumOrder;

/** A tone on an exact bin of the analysis, so every harmonic and every folded product lies on a
    bin too and nothing leaks: the nearest such frequency to `frequencyHz`. */
size_t toneBin (double frequencyHz)
{
    return (size_t) std::lround (frequencyHz * (double) spectrumSize / sampleRate);
}

double binFrequency (size_t bin)
{
    return (double) bin * sampleRate / (double) spectrumSize;
}

/** The processor's steady output for a tone, in one colour mode at 1:1, as a spectrum. */
std::vector<std::complex<double>> toneSpectrum (int colour, size_t bin, double levelDb)
{
    constexpr int blockSize = 512;
    Runner runner ({ -30.0f, 1.0f, 1.0f, 20.0f, 0.0f, 100.0f, 0.0f, colour }, blockSize);

    const auto peak = fromDb (levelDb);
    const auto frequency = binFrequency (bin);
    Oscillator tone;

    // A second for the DC blocker and the smoothers to settle, then the capture.
    for (int block = 0; block < (int) sampleRate / blockSize; ++block)
        runner.process ([&] (int) { return tone.next (peak, frequency); });

    std::vector<std::complex<double>> capture;
    capture.reserve (spectrumSize);

    while (capture.size() < spectrumSize)
    {
        const auto* output = runner.process ([&] (int) { return tone.next (peak, frequency); });

        for (int i = 0; i < blockSize; ++i)
            capture.emplace_back ((double) output[i]);
    }

    fft (capture);
    return capture;
}

const char* const colourColumns[] { "clean_db", "warm_db", "tape_db" };

/** The spectra of one tone in the three modes, as the strongest bin in each of `numBands`
    logarithmic bands from 20 Hz to half the sample rate. */
Table bandedSpectra (const juce::String& name, size_t bin, double levelDb)
{
    constexpr int numBands = 400;
    Table table { name, { "frequency_hz", colourColumns[0], colourColumns[1], colourColumns[2] }, {} };

    std::vector<std::vector<std::complex<double>>> spectra;

    for (int colour = 0; colour < 3; ++colour)
        spectra.push_back (toneSpectrum (colour, bin, levelDb));

    const auto lowest = std::log (20.0), highest = std::log (sampleRate / 2.0);
    size_t first = toneBin (20.0);

    for (int band = 0; band < numBands; ++band)
    {
        const auto upper = std::exp (lowest + (highest - lowest) * (band + 1) / numBands);
        const auto last = std::min (spectrumSize / 2, std::max (first + 1, toneBin (upper)));

        // Each mode's strongest bin in the band; the band is drawn at the strongest bin of all,
        // so that a harmonic's peak sits at its frequency.
        auto strongest = first;
        auto strongestLevel = -400.0;
        std::vector<double> levels (3, -200.0);

        for (auto b = first; b < last; ++b)
        {
            for (size_t colour = 0; colour < 3; ++colour)
            {
                const auto level = binLevelDb (spectra[colour], b);
                levels[colour] = std::max (levels[colour], level);

                if (level > strongestLevel)
                {
                    strongestLevel = level;
                    strongest = b;
                }
            }
        }

        if (first < last)
            table.rows.push_back ({ binFrequency (strongest), levels[0], levels[1], levels[2] });

        first = last;
    }

    return table;
}

/** The exact levels of chosen bins (harmonics or folded products) of one tone in the three modes. */
Table binLevels (const juce::String& name, size_t bin, double levelDb, int firstHarmonic, int lastHarmonic, bool folded)
{
    Table table { name, { "harmonic", "harmonic_hz" }, {} };

    if (folded)
        table.columns.add ("folded_hz");

    for (const auto* column : colourColumns)
        table.columns.add (column);

    std::vector<std::vector<std::complex<double>>> spectra;

    for (int colour = 0; colour < 3; ++colour)
        spectra.push_back (toneSpectrum (colour, bin, levelDb));

    for (int harmonic = firstHarmonic; harmonic <= lastHarmonic; ++harmonic)
    {
        // Above half the sample rate a harmonic folds back to its distance from the nearest
        // multiple of the sample rate.
        auto at = ((size_t) harmonic * bin) % spectrumSize;
        at = at > spectrumSize / 2 ? spectrumSize - at : at;

        std::vector<double> row { (double) harmonic, binFrequency ((size_t) harmonic * bin) };

        if (folded)
            row.push_back (binFrequency (at));

        for (const auto& spectrum : spectra)
            row.push_back (binLevelDb (spectrum, at));

        table.rows.push_back (row);
    }

    return table;
}

/** Frequencies spaced evenly on a logarithmic axis, from `low` to `high` inclusive. */
std::vector<double> logSpaced (double low, double high, int count)
{
    std::vector<double> frequencies;

    for (int i = 0; i < count; ++i)
        frequencies.push_back (low * std::pow (high / low, (double) i / (count - 1)));

    return frequencies;
}

/** The response of a run at each frequency to an impulse at `impulseAt`, against a pure delay
    of `delay` samples, as complex gains. */
std::vector<std::complex<double>> responseTo (const std::vector<float>& output, int impulseAt, double impulse, int delay,
                                              const std::vector<double>& frequencies)
{
    std::vector<std::complex<double>> response;

    for (const auto frequency : frequencies)
    {
        const auto omega = twoPi * frequency / sampleRate;
        std::complex<double> sum;

        for (size_t n = 0; n < output.size(); ++n)
            sum += (double) output[n] * std::polar (1.0, -omega * (double) n);

        response.push_back (sum * std::polar (1.0, omega * (double) (impulseAt + delay)) / impulse);
    }

    return response;
}
} // namespace

//==============================================================================
std::vector<double> Table::column (const juce::String& columnName) const
{
    std::vector<double> values;
    const auto index = columns.indexOf (columnName);

    if (index >= 0)
        for (const auto& row : rows)
            values.push_back (row[(size_t) index]);

    return values;
}

juce::String toCsv (const Table& table)
{
    juce::String csv = table.columns.joinIntoString (",") + "\n";

    for (const auto& row : table.rows)
    {
        juce::StringArray cells;

        for (const auto value : row)
            cells.add (juce::String (value, 4));

        csv << cells.joinIntoString (",") << "\n";
    }

    return csv;
}

Table fromCsv (const juce::String& name, const juce::String& csv)
{
    Table table { name, {}, {} };
    auto lines = juce::StringArray::fromLines (csv.trim());

    if (lines.isEmpty())
        return table;

    table.columns = juce::StringArray::fromTokens (lines[0], ",", {});

    for (int i = 1; i < lines.size(); ++i)
    {
        std::vector<double> row;

        for (const auto& cell : juce::StringArray::fromTokens (lines[i], ",", {}))
            row.push_back (cell.getDoubleValue());

        table.rows.push_back (row);
    }

    return table;
}

//==============================================================================
Table staticCurve()
{
    struct Curve
    {
        const char* column;
        float kneeDb;
        float ratio;
    };

    const Curve curves[] {
        { "knee0_r4", 0.0f, 4.0f }, { "knee6_r4", 6.0f, 4.0f }, { "knee12_r4", 12.0f, 4.0f },
        { "r1.5_knee6", 6.0f, 1.5f }, { "r2_knee6", 6.0f, 2.0f }, { "r10_knee6", 6.0f, 10.0f }, { "r20_knee6", 6.0f, 20.0f },
    };

    Table table { "static-curve", { "input_dbfs" }, {} };

    for (int level = -60; level <= 0; ++level)
        table.rows.push_back ({ (double) level });

    for (const auto& curve : curves)
    {
        table.columns.add (curve.column);

        // Levels rise one decibel at a time: each step is an attack, settled long before the
        // last 20 ms of its 60, over which the output's peak is taken.
        constexpr int blockSize = 480;
        Runner runner ({ -30.0f, curve.ratio, 1.0f, 20.0f, curve.kneeDb }, blockSize);
        Oscillator tone;

        for (auto& row : table.rows)
        {
            const auto peak = fromDb (row[0]);
            float outputPeak = 0.0f;

            for (int block = 0; block < 6; ++block)
            {
                const auto* output = runner.process ([&] (int) { return tone.next (peak, 1000.0); });

                if (block >= 4)
                    for (int i = 0; i < blockSize; ++i)
                        outputPeak = std::max (outputPeak, std::abs (output[i]));
            }

            row.push_back (toDb (outputPeak));
        }
    }

    return table;
}

const std::vector<Ballistics>& stepBallistics()
{
    static const std::vector<Ballistics> ballistics { { "fast_gr_db", 2.0f, 60.0f },
                                                      { "medium_gr_db", 15.0f, 250.0f },
                                                      { "slow_gr_db", 60.0f, 1000.0f } };
    return ballistics;
}

Table stepResponse()
{
    constexpr int stepUpMs = 200, stepDownMs = 1700, endMs = 4700;
    const auto inputDb = [] (int ms) { return ms >= stepUpMs && ms < stepDownMs ? -10.0 : -40.0; };

    Table table { "step-response", { "time_ms", "input_dbfs" }, {} };

    // Each row is one millisecond's block, at the time its end: what the meter shows then.
    for (int ms = 0; ms < endMs; ++ms)
        table.rows.push_back ({ (double) (ms + 1), inputDb (ms) });

    for (const auto& pair : stepBallistics())
    {
        table.columns.add (pair.column);

        // One block a millisecond: the gain reduction is read after each.
        Runner runner ({ stepThresholdDb, stepRatio, pair.attackMs, pair.releaseMs, 0.0f }, 48);
        Oscillator tone;

        for (auto& row : table.rows)
        {
            const auto peak = fromDb (row[1]);
            runner.process ([&] (int) { return tone.next (peak, 1000.0); });
            row.push_back (runner.gainReductionDb());
        }
    }

    return table;
}

const std::vector<float>& sidechainSettingsHz()
{
    static const std::vector<float> settings { 30.0f, 60.0f, 120.0f, 250.0f };
    return settings;
}

Table sidechainFilter()
{
    constexpr float thresholdDb = -48.0f, ratio = 20.0f;

    auto frequencies = logSpaced (10.0, 2000.0, 64);

    for (const auto setting : sidechainSettingsHz())
        frequencies.push_back ((double) setting);

    std::sort (frequencies.begin(), frequencies.end());

    Table table { "sidechain-filter", { "frequency_hz" }, {} };

    for (const auto frequency : frequencies)
        table.rows.push_back ({ frequency });

    for (const auto setting : sidechainSettingsHz())
    {
        table.columns.add ("hpf" + juce::String (juce::roundToInt (setting)) + "_db");

        // Fast attack, slow release: the detector holds each peak of even a 10 Hz sine. The
        // frequency only rises, so the level the detector hears only rises (or stays) too.
        constexpr int blockSize = 48;
        Runner runner ({ thresholdDb, ratio, 1.0f, 1500.0f, 0.0f, 100.0f, setting }, blockSize);
        Oscillator tone;

        // The tone fades in over half a second first: a sudden start would ring in the filter, and
        // the slow release would hold that ringing's peak.
        constexpr int fadeBlocks = 500;

        for (int block = 0; block < fadeBlocks; ++block)
            runner.process ([&] (int i)
            {
                const auto fade = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * (block * blockSize + i) / (fadeBlocks * blockSize));
                return tone.next (fade, table.rows.front()[0]);
            });

        for (auto& row : table.rows)
        {
            const auto frequency = row[0];
            const auto periodMs = 1000.0 / frequency;
            const auto totalBlocks = (int) std::ceil (std::max (200.0, 5.0 * periodMs));
            const auto watchedBlocks = (int) std::ceil (std::max (100.0, 2.0 * periodMs));
            auto deepest = 0.0;

            for (int block = 0; block < totalBlocks; ++block)
            {
                runner.process ([&] (int) { return tone.next (1.0, frequency); });

                if (block >= totalBlocks - watchedBlocks)
                    deepest = std::min (deepest, runner.gainReductionDb());
            }

            // Above the threshold the reduction is (level - threshold) * (1 / ratio - 1).
            const auto heardDb = deepest < 0.0 ? (double) thresholdDb + deepest / (1.0 / ratio - 1.0) : (double) thresholdDb;
            row.push_back (heardDb);
        }
    }

    return table;
}

Table colourSpectrum()
{
    return bandedSpectra ("colour-spectrum", toneBin (1000.0), -6.0);
}

Table colourHarmonics()
{
    return binLevels ("colour-harmonics", toneBin (1000.0), -6.0, 1, 10, false);
}

Table aliasSpectrum()
{
    return bandedSpectra ("alias-spectrum", toneBin (7000.0), -3.0);
}

Table aliasProducts()
{
    return binLevels ("alias-products", toneBin (7000.0), -3.0, 4, 13, true);
}

Table mixResponse()
{
    constexpr int blockSize = 512, impulseAt = 9600, length = 8192 + impulseAt;
    constexpr double impulse = 0.01; // -40 dBFS: the colour stage is all but linear there

    const auto run = [&] (float mixPercent, int& latency)
    {
        Runner runner ({ -30.0f, 1.0f, 1.0f, 20.0f, 0.0f, mixPercent, 0.0f, 1 }, blockSize);
        latency = runner.latency();
        std::vector<float> output;

        for (int start = 0; start < length; start += blockSize)
        {
            const auto* block = runner.process ([&] (int i) { return start + i == impulseAt ? impulse : 0.0; });
            output.insert (output.end(), block, block + blockSize);
        }

        return output;
    };

    int latency = 0;
    const auto mixed = run (50.0f, latency);
    const auto wet = run (100.0f, latency);

    const auto frequencies = logSpaced (20.0, 20000.0, 400);
    const auto aligned = responseTo (mixed, impulseAt, impulse, latency, frequencies);
    const auto wetResponse = responseTo (wet, impulseAt, impulse, latency, frequencies);

    Table table { "mix-response", { "frequency_hz", "aligned_db", "undelayed_dry_db" }, {} };

    for (size_t i = 0; i < frequencies.size(); ++i)
    {
        // The dry path without its delay arrives `latency` samples early against the wet one.
        const auto omega = twoPi * frequencies[i] / sampleRate;
        const auto undelayed = 0.5 * wetResponse[i] + 0.5 * std::polar (1.0, omega * (double) latency);
        table.rows.push_back ({ frequencies[i], toDb (std::abs (aligned[i])), toDb (std::abs (undelayed)) });
    }

    return table;
}

const std::vector<float>& lookaheadSettingsMs()
{
    static const std::vector<float> settings { 0.0f, 5.0f };
    return settings;
}

Table lookaheadStep()
{
    // The step comes half-way through one of the detector's millisecond control intervals, where a
    // step at an unforeseen moment comes on average. The square wave never crosses zero, so every
    // sample's gain can be read.
    constexpr int blockSize = samplesPerMs, stepAt = 200 * samplesPerMs + samplesPerMs / 2, firstMs = -10, lastMs = 30;
    const auto input = [] (int i)
    {
        const auto sign = (i / samplesPerMs) % 2 == 0 ? 1.0 : -1.0;
        return sign * fromDb (i >= stepAt ? -10.0 : -40.0);
    };

    Table table { "lookahead-step", { "time_ms", "input_dbfs" }, {} };

    for (int n = firstMs * samplesPerMs; n <= lastMs * samplesPerMs; ++n)
        table.rows.push_back ({ (double) n / samplesPerMs, toDb (std::abs (input (stepAt + n))) });

    for (const auto lookaheadMs : lookaheadSettingsMs())
    {
        table.columns.add ("lookahead" + juce::String (juce::roundToInt (lookaheadMs)) + "_gr_db");

        Setup setup;
        setup.thresholdDb = lookaheadThresholdDb;
        setup.ratio = lookaheadRatio;
        setup.attackMs = 1.0f;
        setup.releaseMs = 100.0f;
        setup.lookaheadMs = lookaheadMs;
        const auto processor = makeProcessor (setup, blockSize);
        const auto latency = processor->getLatencySamples();

        juce::AudioBuffer<float> signal (2, stepAt + lastMs * samplesPerMs + latency + 1);

        for (int i = 0; i < signal.getNumSamples(); ++i)
            for (int c = 0; c < 2; ++c)
                signal.setSample (c, i, (float) input (i));

        processStereo (*processor, signal, blockSize, [] (int) {});

        // Each output sample against the input sample the latency before it, as it went in.
        for (auto& row : table.rows)
        {
            const auto n = stepAt + juce::roundToInt (row[0] * samplesPerMs);
            row.push_back (toDb ((double) signal.getSample (0, n + latency) / (double) (float) input (n)));
        }
    }

    return table;
}

Table detectorDrums()
{
    constexpr int blockSize = samplesPerMs; // the gain reduction is read after each block
    const auto loop = render::makeDemoSignal();

    Table table { "detector-drums", { "time_ms", "input_dbfs" }, {} };

    for (int ms = drumFirstMs; ms < drumLastMs; ++ms)
    {
        const auto peak = std::max (loop.getMagnitude (0, ms * blockSize, blockSize), loop.getMagnitude (1, ms * blockSize, blockSize));
        table.rows.push_back ({ (double) (ms + 1), toDb ((double) peak, -120.0) });
    }

    for (const auto rms : { false, true })
    {
        table.columns.add (rms ? "rms_gr_db" : "peak_gr_db");

        const auto processor = makeProcessor (drumSetup (rms), blockSize);
        juce::AudioBuffer<float> signal (2, drumLastMs * blockSize);

        for (int c = 0; c < 2; ++c)
            signal.copyFrom (c, 0, loop, c, 0, signal.getNumSamples());

        auto row = table.rows.begin();

        processStereo (*processor, signal, blockSize, [&] (int end)
        {
            if (end > drumFirstMs * blockSize)
                (row++)->push_back ((double) processor->gainReductionDb.load());
        });
    }

    return table;
}

Table midSide()
{
    // The loop's mid in the centre; the ambience, independent noise in each channel, adds to the
    // mid too, but its side stays below 0.03 (-30.5 dBFS), under the threshold.
    constexpr float ambience = 0.03f;
    const auto loop = render::makeDemoSignal();
    const auto length = drumLastMs * samplesPerMs;

    juce::AudioBuffer<float> input (2, length);
    juce::Random random (0x51de);

    for (int i = 0; i < length; ++i)
    {
        const auto mid = 0.5f * (loop.getSample (0, i) + loop.getSample (1, i));

        for (int c = 0; c < 2; ++c)
            input.setSample (c, i, mid + ambience * (random.nextFloat() * 2.0f - 1.0f));
    }

    Table table { "mid-side", { "time_ms", "mid_dbfs", "side_dbfs" }, {} };

    // Each frame's row, at the time of its end.
    const auto frameLength = juce::roundToInt (MeterFrameQueue::frameSeconds * sampleRate);

    for (int end = frameLength; end <= length; end += frameLength)
    {
        if (end <= drumFirstMs * samplesPerMs)
            continue;

        float midPeak = 0.0f, sidePeak = 0.0f;

        for (int i = end - frameLength; i < end; ++i)
        {
            const auto left = input.getSample (0, i), right = input.getSample (1, i);
            midPeak = std::max (midPeak, std::abs (0.5f * (left + right)));
            sidePeak = std::max (sidePeak, std::abs (0.5f * (left - right)));
        }

        table.rows.push_back ({ 1000.0 * end / sampleRate, toDb ((double) midPeak, -120.0), toDb ((double) sidePeak, -120.0) });
    }

    table.columns.addArray (juce::StringArray { "mid_gr_db", "side_gr_db", "stereo_gr_db" });

    for (const auto midSideMode : { true, false })
    {
        auto setup = drumSetup (false);
        setup.midSide = midSideMode;
        setup.linkPercent = midSideMode ? 0.0f : 100.0f;

        constexpr int blockSize = samplesPerMs;
        const auto processor = makeProcessor (setup, blockSize);
        processor->meterFrames.setListening (true);

        auto signal = input;
        std::vector<MeterFrame> frames;

        processStereo (*processor, signal, blockSize, [&] (int)
        {
            MeterFrame popped[8];
            int count = 0;

            while ((count = processor->meterFrames.pop (popped, 8)) > 0)
                frames.insert (frames.end(), popped, popped + count);
        });

        jassert (frames.size() == (size_t) (length / frameLength));
        auto row = table.rows.begin();

        for (size_t k = frames.size() - table.rows.size(); k < frames.size(); ++k, ++row)
        {
            if (midSideMode)
            {
                row->push_back ((double) frames[k].channelReductionDb[0]);
                row->push_back ((double) frames[k].channelReductionDb[1]);
            }
            else
            {
                row->push_back ((double) frames[k].gainReductionDb);
            }
        }
    }

    return table;
}

Table stereoLink()
{
    Table table { "stereo-link", { "link_percent", "left_gr_db", "right_gr_db" }, {} };

    for (int link = 0; link <= 100; link += 5)
    {
        Setup setup;
        setup.linkPercent = (float) link;
        constexpr int blockSize = samplesPerMs;
        const auto processor = makeProcessor (setup, blockSize);
        processor->meterFrames.setListening (true);

        // A third of a second of the tone, a 1 kHz period a block: long settled at its end.
        juce::AudioBuffer<float> signal (2, 16000);
        Oscillator tone;

        for (int i = 0; i < signal.getNumSamples(); ++i)
        {
            const auto sample = tone.next (1.0, 1000.0);
            signal.setSample (0, i, (float) (fromDb (linkLeftDbfs) * sample));
            signal.setSample (1, i, (float) (fromDb (linkRightDbfs) * sample));
        }

        MeterFrame last;

        processStereo (*processor, signal, blockSize, [&] (int)
        {
            for (MeterFrame frame; processor->meterFrames.pop (&frame, 1) > 0;)
                last = frame;
        });

        table.rows.push_back ({ (double) link, (double) last.channelReductionDb[0], (double) last.channelReductionDb[1] });
    }

    return table;
}

std::vector<Table> all()
{
    return { staticCurve(), stepResponse(), sidechainFilter(), colourSpectrum(),
             colourHarmonics(), aliasSpectrum(), aliasProducts(), mixResponse(),
             lookaheadStep(), detectorDrums(), midSide(), stereoLink() };
}

} // namespace cp::measure
