#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace cp
{

/** A vertical segmented level meter with a peak-hold marker and a caption under it.

    Eighteen segments from -48 dB at the bottom to 0 dB at the top, green, then amber above
    -12 dB and red above -3 dB. A segment is lit when levelDb reaches its threshold, or when
    peakDb lies within 1.4 dB of it. It only paints what its owner writes; the owner animates
    the values and calls repaint. */
struct LevelBar : public juce::Component
{
    void paint (juce::Graphics& g) override;

    static constexpr int numSegments = 18;

    /** Threshold of segment `index` (0 at the bottom) in dB: -48 ... 0 in equal steps. */
    static float segmentThreshold (int index) noexcept;

    /** Whether segment `index` shows lit for the current level and peak. */
    bool isSegmentLit (int index) const noexcept;

    juce::String caption;
    float levelDb = -120.0f;
    float peakDb = -120.0f;

    JUCE_LEAK_DETECTOR (LevelBar)
};

} // namespace cp
