/*
 * Turns the level of the signal, or of a separate key, into a gain that is applied to the channels
 * in place. Each sample feeds a peak or sum of squares; about once a millisecond a tick turns that
 * into a level, a target reduction in dB and a step of the attack/release envelope. Between ticks
 * the applied gain glides towards the envelope's linear value sample by sample. prepare() must run
 * before process(), since it sets the tick length and the starting state.
 */
#include "dsp/Compressor.h"
#include "dsp/FiniteSamples.h"

#include <algorithm>
#include <cmath>

namespace cp
{

// Returns the gain change in dB, 0 or negative for ratios of at least 1. With threshold -20, ratio
// 4 and knee 6, a level of -10 gives d = 10 and slope = -0.75, so -7.5 dB.
double computeGainDb (double levelDb, double thresholdDb, double ratio, double kneeDb) noexcept
{
    const auto d = levelDb - thresholdDb;
    const auto slope = 1.0 / ratio - 1.0;

    if (2.0 * d < -kneeDb)
        return 0.0;

    if (kneeDb > 0.0 && 2.0 * std::abs (d) <= kneeDb)
    {
        // The quadratic meets both straight parts: for ratio 4 and knee 6 it gives 0 at d = -3 and
        // -0.75 * 36 / 12 = -2.25 at d = 3, which equals slope * d.
        const auto x = d + kneeDb / 2.0;
        return slope * x * x / (2.0 * kneeDb);
    }

    return slope * d;
}

double autoMakeupDb (double thresholdDb, double ratio, double kneeDb) noexcept
{
    // Half of the reduction a 0 dB level would get is given back: threshold -20, ratio 4 and knee
    // 6 reduce it by 15 dB, so the makeup is 7.5 dB.
    return std::clamp (-0.5 * computeGainDb (0.0, thresholdDb, ratio, kneeDb), 0.0, 12.0);
}

void Compressor::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Samples per tick: 48 at 48 kHz, 44 at 44.1 kHz, and at least 1.
    controlInterval = std::max (1, (int) std::lround (sampleRate / 1000.0));
    tickCounter = 0;
    // No usable frequency lies near -1, so the first block with the sidechain filter on computes
    // its coefficients.
    lastScFrequency = -1.0f;
    intervalSquares = {};
    intervalIndex = 0;
    reportedGainDb = 0.0f;
    reportedChannelGainDb = {};
    reportedLevelDb = -120.0f;

    for (int c = 0; c < 2; ++c)
    {
        envelopeDb[c] = 0.0;
        peak[c] = 0.0;
        appliedGain[c] = 1.0;
    }

    scState.reset();
}

/** What a block's samples need from the settings, computed once per block. */
struct Compressor::BlockConstants
{
    double attackCoefficient, releaseCoefficient, makeupGain, gainSmoothing, link, unlinked;
    bool sidechainOn;
    const CompressorSettings& settings;
};

void Compressor::process (float* const* channels, int numChannels, int numSamples,
                          const CompressorSettings& settings, const DetectorRouting& routing) noexcept
{
    numChannels = std::clamp (numChannels, 1, 2);

    const auto interval = (double) controlInterval;
    // The attack and release coefficients are per tick, the gain smoothing per sample. At 48 kHz a
    // 10 ms attack gives exp(-48 / 480) = 0.905, so each tick covers about 9.5% of the remaining
    // distance.
    const BlockConstants constants {
        std::exp (-interval / ((double) settings.attackMs * sampleRate * 0.001)),
        std::exp (-interval / ((double) settings.releaseMs * sampleRate * 0.001)),
        std::pow (10.0, (double) settings.makeupDb / 20.0),
        1.0 - std::exp (-1.0 / (sampleRate * 0.001)),
        (double) settings.stereoLink,
        (double) (1.0f - settings.stereoLink),
        settings.sidechainHz >= 20.0f,
        settings
    };

    if (constants.sidechainOn && std::abs (settings.sidechainHz - lastScFrequency) > 0.01f)
    {
        makeHighPass (scCoefficients, (double) settings.sidechainHz, sampleRate);
        lastScFrequency = settings.sidechainHz;
    }

    // Without a key the detector reads the same buffers that the gain is written to, so each
    // sample has to be measured before it is overwritten.
    const auto* const* detector = routing.key != nullptr ? routing.key : channels;
    const auto numDetected = routing.key != nullptr ? std::clamp (routing.numKeyChannels, 1, 2) : numChannels;

    // A change of detection starts the new one's measurement afresh.
    if (settings.detection != lastDetection)
    {
        // The accumulator means a maximum in one mode and a sum of squares in the other, so a
        // leftover value would be misread. The envelope and applied gain stay, which keeps the
        // output from jumping.
        lastDetection = settings.detection;
        peak[0] = peak[1] = 0.0;
        intervalSquares = {};
        intervalIndex = 0;
    }

    // Channel counts as constants, so that each channel's recursive values stay in registers.
    if (numChannels == 2)
    {
        if (numDetected == 2)
            processSamplesDetecting<2, 2> (channels, detector, routing.heard, numSamples, constants);
        else
            processSamplesDetecting<2, 1> (channels, detector, routing.heard, numSamples, constants);
    }
    else
    {
        if (numDetected == 2)
            processSamplesDetecting<1, 2> (channels, detector, routing.heard, numSamples, constants);
        else
            processSamplesDetecting<1, 1> (channels, detector, routing.heard, numSamples, constants);
    }

    // Runs before the reports below, so that they are taken from finite envelopes.
    resetNonFiniteState();

    // A block too short to reach a tick leaves loudestTickLevel at -1, and the previous report
    // stands. The floor of 0.000001 is -120 dB.
    if (loudestTickLevel >= 0.0)
        reportedLevelDb = (float) (20.0 * std::log10 (std::max (loudestTickLevel, 0.000001)));

    // The lower envelope is the stronger reduction; makeup gain is not part of it.
    reportedGainDb = (float) (numChannels == 2 ? std::min (envelopeDb[0], envelopeDb[1]) : envelopeDb[0]);
    reportedChannelGainDb = { (float) envelopeDb[0], (float) envelopeDb[numChannels - 1] };
}

template <int numChannels, int numDetected>
void Compressor::processSamplesDetecting (float* const* channels, const float* const* detector, float* const* heard,
                                         int numSamples, const BlockConstants& constants) noexcept
{
    if (lastDetection == Detection::rms)
        processSamples<numChannels, numDetected, Detection::rms> (channels, detector, heard, numSamples, constants);
    else
        processSamples<numChannels, numDetected, Detection::peak> (channels, detector, heard, numSamples, constants);
}

template <int numChannels, int numDetected, Detection detection>
void Compressor::processSamples (float* const* channels, const float* const* detector, float* const* heard,
                                 int numSamples, const BlockConstants& constants) noexcept
{
    const auto& settings = constants.settings;

    // The recursive values are locals for the block: stores to the channels could alias the
    // members, and each step would then wait for a store and a reload.
    double peaks[2] { peak[0], peak[1] };
    double gains[2] { appliedGain[0], appliedGain[1] };
    double z1[2] { scState.z1[0], scState.z1[1] };
    double z2[2] { scState.z2[0], scState.z2[1] };
    auto ticks = tickCounter;
    auto loudest = -1.0;

    // The envelope only changes at ticks, so its linear gain is refreshed there too.
    double targetGain[2] {};

    const auto refreshTargetGains = [&]
    {
        for (int c = 0; c < numChannels; ++c)
            targetGain[c] = std::pow (10.0, envelopeDb[c] / 20.0) * constants.makeupGain;
    };

    // Needed before the first tick of the block, so that the carried envelope and any new makeup
    // setting apply from the first sample.
    refreshTargetGains();

    for (int i = 0; i < numSamples; ++i)
    {
        for (int d = 0; d < numDetected; ++d)
        {
            // A NaN or an infinity is silence to the detector: it would stay in the filter's
            // state and the envelope for good.
            const auto x = (double) finiteOrZero (detector[d][i]);
            const auto y = constants.sidechainOn ? filterSample (scCoefficients, z1[d], z2[d], x) : x;

            if constexpr (detection == Detection::peak)
                peaks[d] = std::max (peaks[d], std::abs (y));
            else
                peaks[d] += y * y;

            if (heard != nullptr)
                heard[d][i] = (float) y;
        }

        // The count carries over between blocks, so ticks stay evenly spaced whatever the block
        // size.
        if (++ticks >= controlInterval)
        {
            double levels[2] { peaks[0], peaks[1] };

            if constexpr (detection == Detection::rms)
            {
                for (int d = 0; d < numDetected; ++d)
                {
                    auto& squares = intervalSquares[(size_t) d];
                    // In this mode peaks holds the interval's sum of squares, which replaces the
                    // oldest one in the ring. Slots still empty after a reset count as silence, so
                    // the level builds up over the first rmsWindowTicks ticks.
                    squares[(size_t) intervalIndex] = peaks[d];
                    auto sum = 0.0;

                    for (const auto intervalSum : squares)
                        sum += intervalSum;

                    levels[d] = std::sqrt (sum / (double) (rmsWindowTicks * controlInterval));
                }

                intervalIndex = (intervalIndex + 1) % rmsWindowTicks;
            }

            const auto linkedLevel = numDetected == 2 ? std::max (levels[0], levels[1]) : levels[0];

            for (int c = 0; c < numChannels; ++c)
            {
                // A key with another channel count than the main signal drives every channel
                // with its linked level.
                const auto ownLevel = numDetected == numChannels ? levels[c] : linkedLevel;
                // Blends each channel's own level with the louder one: at link 0.5, levels 0.5 and
                // 0.1 give the quieter channel 0.5 * 0.1 + 0.5 * 0.5 = 0.3. At full link both
                // channels get equal targets.
                const auto level = constants.unlinked * ownLevel + constants.link * linkedLevel;
                loudest = std::max (loudest, level);
                const auto levelDb = 20.0 * std::log10 (std::max (level, 0.000001));
                const auto target = computeGainDb (levelDb, (double) settings.thresholdDb,
                                                   (double) settings.ratio, (double) settings.kneeDb);
                // A target below the envelope asks for more reduction, so the attack applies;
                // otherwise the gain recovers at the release rate.
                const auto k = target < envelopeDb[c] ? constants.attackCoefficient : constants.releaseCoefficient;
                envelopeDb[c] += (target - envelopeDb[c]) * (1.0 - k);
            }

            peaks[0] = peaks[1] = 0.0;

            ticks = 0;
            // Done before the gain is applied, so the sample that ends the interval already moves
            // towards the new target.
            refreshTargetGains();
        }

        for (int c = 0; c < numChannels; ++c)
        {
            // Smoothing the linear gain over about 1 ms turns the envelope's steps at ticks into a
            // glide, which avoids audible jumps.
            gains[c] += (targetGain[c] - gains[c]) * constants.gainSmoothing;
            channels[c][i] = (float) (gains[c] * (double) channels[c][i]);
        }
    }

    // Everything recursive must go back to the members here, or the next block would resume from
    // old state.
    for (int c = 0; c < 2; ++c)
    {
        peak[c] = peaks[c];
        appliedGain[c] = gains[c];
        scState.z1[c] = z1[c];
        scState.z2[c] = z2[c];
    }

    tickCounter = ticks;
    loudestTickLevel = loudest;
}

void Compressor::resetNonFiniteState() noexcept
{
    for (auto& squares : intervalSquares)
        for (auto& intervalSum : squares)
            if (! std::isfinite (intervalSum))
                intervalSum = 0.0;

    // The detector only sees finite samples, so nothing here is expected to trip; but a state
    // that is not finite (left by a non-finite setting, say) would never recover by itself.
    if (! allFinite (scState.z1[0], scState.z1[1], scState.z2[0], scState.z2[1]))
        scState.reset();

    for (int c = 0; c < 2; ++c)
    {
        // The fallbacks are neutral: 0 dB of reduction here, an empty accumulator, and unity for
        // the applied gain.
        if (! std::isfinite (envelopeDb[c]))
            envelopeDb[c] = 0.0;

        if (! std::isfinite (peak[c]))
            peak[c] = 0.0;

        if (! std::isfinite (appliedGain[c]))
            appliedGain[c] = 1.0;
    }
}

} // namespace cp
