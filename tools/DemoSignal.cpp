#include "tools/DemoSignal.h"

#include <cmath>

namespace cp::render
{

namespace
{
constexpr double stepSeconds = 0.25; // eighth notes at 120 bpm
constexpr float peakDb = -3.0f;
constexpr juce::int64 noiseSeed = 0x5172;

// Two bars of eighth notes. 'x' is a hit, 'X' an accented one.
constexpr const char* kickPattern  = "X...x...X..xx...";
constexpr const char* snarePattern = "..X...X...X...Xx";
constexpr const char* hatPattern   = "XxXxXxXxXxXxXxXx";

constexpr double twoPi = juce::MathConstants<double>::twoPi;

/** A kick: a sine swept down from about 155 Hz to 45 Hz with a slower amplitude decay. */
float kick (double t)
{
    constexpr double endHz = 45.0, sweepHz = 110.0, sweepTime = 0.04;
    const auto phase = twoPi * (endHz * t + sweepHz * sweepTime * (1.0 - std::exp (-t / sweepTime)));
    return (float) (std::sin (phase) * std::exp (-t / 0.18));
}

/** A snare: a noise burst over a short tone. */
float snare (double t, juce::Random& random)
{
    const auto noise = random.nextFloat() * 2.0f - 1.0f;
    return (float) (0.6 * noise * std::exp (-t / 0.06) + 0.5 * std::sin (twoPi * 185.0 * t) * std::exp (-t / 0.04));
}

/** Adds one hit of `voice` (a function of the time since the hit) to both channels. */
template <typename Voice>
void addHit (juce::AudioBuffer<float>& buffer, int step, double lengthSeconds, float gain, float pan, Voice&& voice)
{
    const auto start = (int) std::lround (step * stepSeconds * demoSampleRate);
    const auto end = juce::jmin (buffer.getNumSamples(), start + (int) std::lround (lengthSeconds * demoSampleRate));
    const auto left = gain * (1.0f - pan), right = gain * (1.0f + pan);

    for (int i = start; i < end; ++i)
    {
        const auto sample = voice ((i - start) / demoSampleRate);
        buffer.addSample (0, i, left * sample);
        buffer.addSample (1, i, right * sample);
    }
}

/** Calls hit (step, accented) for every hit of a pattern. */
template <typename Hit>
void forEachHit (const char* pattern, Hit&& hit)
{
    for (int step = 0; pattern[step] != '\0'; ++step)
        if (pattern[step] != '.')
            hit (step, pattern[step] == 'X');
}
} // namespace

juce::AudioBuffer<float> makeDemoSignal()
{
    juce::AudioBuffer<float> buffer (2, (int) (16 * stepSeconds * demoSampleRate));
    buffer.clear();
    juce::Random random (noiseSeed);

    forEachHit (kickPattern, [&] (int step, bool accent)
    {
        addHit (buffer, step, 0.45, accent ? 1.0f : 0.8f, 0.0f, kick);
    });

    forEachHit (snarePattern, [&] (int step, bool accent)
    {
        addHit (buffer, step, 0.3, accent ? 0.7f : 0.35f, -0.15f, [&] (double t) { return snare (t, random); });
    });

    forEachHit (hatPattern, [&] (int step, bool accent)
    {
        // Differenced noise: most of its energy is near the top of the spectrum.
        float previous = 0.0f;

        addHit (buffer, step, 0.06, accent ? 0.3f : 0.18f, 0.3f, [&] (double t)
        {
            const auto noise = random.nextFloat() * 2.0f - 1.0f;
            const auto bright = noise - previous;
            previous = noise;
            return bright * (float) std::exp (-t / 0.012);
        });
    });

    buffer.applyGain (juce::Decibels::decibelsToGain (peakDb) / buffer.getMagnitude (0, buffer.getNumSamples()));
    return buffer;
}

} // namespace cp::render
