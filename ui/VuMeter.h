#pragma once

#include "ui/AccessibleReading.h"
#include "ui/StaticArtwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <vector>

namespace qrwui
{

/** An analogue-style needle meter: cream face, arced scale with a red zone, numbered ticks,
    a caption and a "dB" unit, a needle with a shadow under a dark cover, and a glass sheen.

    Its owner hands it the value to show once a tick (advance), and the needle swings there
    with a little overshoot; needleDb is where it is drawn (at the nearer end when outside the
    scale). The owner asks needleHasMoved() before repainting, so a needle that stands still
    costs nothing, and repaints only around the needle's old and new places (repaintNeedle).

    Inside an opaque parent the meter is opaque. Its face with the scale and text is its static
    artwork: inside a window with a StaticLayer it is painted once per size, and each paint blits
    it and draws the needle, the cover and the glass over it. */
class VuMeter : public juce::Component,
                public StaticArtwork
{
public:
    VuMeter (juce::String caption, float minDb, float maxDb, std::vector<float> ticks, bool gainReductionMode);

    void paint (juce::Graphics& g) override;
    void parentHierarchyChanged() override;

    /** The well, the face and everything printed on it. */
    void paintStaticArtwork (juce::Graphics& g) override;
    juce::uint64 getStaticArtworkKey() const override;

    /** Where the scale lies for the current bounds, in design units (pixels at 100 %). */
    struct Geometry
    {
        juce::Rectangle<float> face;
        float radius = 0.0f;       ///< radius of the scale arc
        juce::Point<float> pivot;  ///< centre of the arc and the needle's pivot
    };

    Geometry getGeometry() const;

    /** Needle angle for a value, in radians clockwise from twelve o'clock: -0.82 at minDb,
        +0.82 at maxDb, values outside the scale at the nearer end. A scale of zero width
        puts everything at the left end. */
    float angleForDb (float db) const noexcept;

    /** The red part of the scale: the lowest 30 % in gain-reduction mode, else the top 14 %. */
    juce::Range<float> getRedZone() const noexcept;

    /** True for values in the red zone, its boundary included. */
    bool isInRedZone (float db) const noexcept;

    /** True when needleDb puts the needle's tip at least a pixel away from where the last paint
        drew it (or nothing has been painted yet). */
    bool needleHasMoved() const;

    /** Asks for a repaint of where the needle was last painted and where it is now, which is all
        that changes as it moves: the pixels of both needles, their shadows and edges. */
    void repaintNeedle();

    /** The pixels that the needle, its shadow and their edges cover at `angle`, in the meter's
        own coordinates, within the face. */
    juce::Rectangle<int> getNeedleArea (float angle) const;

    /** One tick of the needle's ballistics toward `db` (ticks of 1/30 s): a 90 ms time constant
        with some overshoot, and never further than a little beyond either end of the scale. */
    void advance (float db) noexcept;

    /** True once the needle has come to rest where the last advance() sent it. */
    bool isAtRest() const noexcept;

    /** What assistive technology reads, under the meter's title: the value in dB (a gain
        reduction as the amount taken away, "4.5 dB"). The owner updates it. */
    AccessibleReading reading;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    juce::String caption;
    float minDb;
    float maxDb;
    std::vector<float> ticks;
    bool gainReductionMode;
    float needleDb = 0.0f;
    float needleVelocity = 0.0f;
    float needleTarget = 0.0f;

private:
    /** The well, the face and everything printed on it, in design units. */
    void paintFace (juce::Graphics& g, const Geometry& geometry) const;

    /** The needle, and the cover and glass that lie over it, in design units. */
    void paintNeedle (juce::Graphics& g, const Geometry& geometry) const;

    float paintedNeedleAngle = std::numeric_limits<float>::quiet_NaN();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VuMeter)
};

} // namespace qrwui
