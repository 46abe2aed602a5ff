#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace cp::render
{

/** Sample rate of the demo signal. */
constexpr double demoSampleRate = 48000.0;

/** Four seconds of a stereo drum loop at 120 bpm (kick, snare and hi-hats) peaking at -3 dBFS.
    The noise comes from a fixed seed, so every call returns the same samples. */
juce::AudioBuffer<float> makeDemoSignal();

} // namespace cp::render
