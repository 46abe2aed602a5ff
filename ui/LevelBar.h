#pragma once

#include "ui/AccessibleReading.h"
#include "ui/StaticArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** A vertical segmented level meter with a peak-hold marker and a caption under it.

    Eighteen segments from -48 dB at the bottom to 0 dB at the top, green, then amber above
    -12 dB and red above -3 dB. A segment is lit when levelDb reaches its threshold, or when
    peakDb lies within 1.4 dB of it. Its owner hands it each published level (advance) and asks
    litSegmentsChanged() before repainting, so a bar whose segments stay as they are costs
    nothing.

    Inside an opaque parent the bar is opaque. Its well and caption are its static artwork:
    inside a window with a StaticLayer they are painted once per size, and each paint blits them
    and draws the segments over them. */
struct LevelBar : public juce::Component,
                  public StaticArtwork
{
    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** The caption and the well. */
    void paintStaticArtwork (juce::Graphics& g) override;
    juce::uint64 getStaticArtworkKey() const override;

    static constexpr int numSegments = 18;

    /** Threshold of segment `index` (0 at the bottom) in dB: -48 ... 0 in equal steps. */
    static float segmentThreshold (int index) noexcept;

    /** Whether segment `index` shows lit for the current level and peak. */
    bool isSegmentLit (int index) const noexcept;

    /** True when the current level and peak light other segments than the last paint showed
        (or nothing has been painted yet). */
    bool litSegmentsChanged() const noexcept;

    /** One tick of the bar's ballistics with the level published since the last: a louder
        level shows at once, anything else lets the bar fall 1.2 dB; the peak mark falls
        0.25 dB a tick and never below the bar. */
    void advance (float publishedDb) noexcept;

    /** True once the bar and its peak mark have fallen to silence. */
    bool isAtRest() const noexcept { return levelDb <= -120.0f && peakDb <= -120.0f; }

    juce::String caption;
    float levelDb = -120.0f;
    float peakDb = -120.0f;

    /** What assistive technology reads, under the bar's title: the level in dB, or "silence".
        The owner updates it. */
    AccessibleReading reading { *this, [] (float db) { return db <= -100.0f ? juce::String ("silence") : juce::String (db, 1) + " dB"; } };

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    /** One bit per segment, set when it is lit. */
    int getLitSegments() const noexcept;

    int paintedSegments = -1;

    JUCE_LEAK_DETECTOR (LevelBar)
};

} // namespace qrwui
