/*
 * Reduces the level and peak to a bit mask of lit segments, so that changes too small to see need
 * no repaint. The owner calls advance() first and then litSegmentsChanged(), which compares the
 * new mask with the one paint() last stored. The stored mask starts at -1, which 18 bits cannot
 * produce, so the first comparison reports a change.
 */
#include "ui/LevelBar.h"

#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"
#include "ui/StaticLayer.h"

#include <algorithm>
#include <cmath>

namespace qrwui
{

namespace
{

constexpr auto captionHeight = 14.0f;

juce::Colour segmentColour (float threshold)
{
    // With 18 segments, 16 and 17 (about -2.8 and 0 dB) are red, 13 to 15 amber and the rest
    // green.
    if (threshold > -3.0f)
        return Palette::red;

    if (threshold > -12.0f)
        return Palette::accent;

    return juce::Colour (0xff9fd08a);
}

} // namespace

void LevelBar::advance (float publishedDb) noexcept
{
    levelDb = publishedDb > levelDb ? publishedDb : levelDb - 1.2f;
    // The level moves first because it is the peak's floor. From -10 dB for both, a published -30
    // gives a level of -11.2 and a peak of -10.25.
    peakDb = std::max (peakDb - 0.25f, levelDb);
}

float LevelBar::segmentThreshold (int index) noexcept
{
    return (float) index * 48.0f / (float) (numSegments - 1) - 48.0f;
}

bool LevelBar::isSegmentLit (int index) const noexcept
{
    const auto threshold = segmentThreshold (index);
    // Thresholds lie 48 / 17, about 2.82 dB, apart. A reach of 1.4 is just under half of that, so
    // the peak mark lights at most one segment.
    return levelDb >= threshold || std::abs (peakDb - threshold) < 1.4f;
}

int LevelBar::getLitSegments() const noexcept
{
    int lit = 0;

    for (int i = 0; i < numSegments; ++i)
        if (isSegmentLit (i))
            lit |= 1 << i;

    return lit;
}

bool LevelBar::litSegmentsChanged() const noexcept
{
    return getLitSegments() != paintedSegments;
}

void LevelBar::parentHierarchyChanged()
{
    setOpaque (Backdrop::isAvailable (*this));
}

juce::uint64 LevelBar::getStaticArtworkKey() const
{
    return StaticArtwork::Key().add (caption).get();
}

void LevelBar::paintStaticArtwork (juce::Graphics& g)
{
    const auto scale = getDesignScale (*this);
    const auto bounds = getLocalBounds().toFloat() / scale;
    const auto ch = juce::jmin (bounds.getHeight(), captionHeight);

    g.addTransform (juce::AffineTransform::scale (scale));

    g.setColour (Palette::textDim);
    g.setFont (monospacedFont (9.5f, juce::Font::bold));
    g.drawText (caption, bounds.withTrimmedTop (bounds.getHeight() - ch), juce::Justification::centred, true);

    drawInset (g, bounds.withTrimmedBottom (ch), 4.0f);
}

void LevelBar::paint (juce::Graphics& g)
{
    StaticLayer::drawBehind (g, *this);

    const auto scale = getDesignScale (*this);
    const auto bounds = getLocalBounds().toFloat() / scale;

    // Stored before the early return below, so a bar too short to draw segments does not keep
    // reporting a change.
    paintedSegments = getLitSegments();
    g.addTransform (juce::AffineTransform::scale (scale));

    const auto x = bounds.getX();
    const auto y = bounds.getY();
    const auto w = bounds.getWidth();
    const auto h = bounds.getHeight();

    // A height of 100 leaves 100 - 14 - 8 = 78 units for the segments: a pitch of 4.33 and
    // segments 2.33 high.
    const auto innerHeight = juce::jmax (h - juce::jmin (h, captionHeight) - 8.0f, 0.0f);
    const auto pitch = innerHeight / (float) numSegments;
    const auto segmentHeight = pitch - 2.0f; // a 1 px gap above and below each segment
    const auto bottom = y + 4.0f + innerHeight;

    // A bar too short for its segments shows only its well.
    if (segmentHeight <= 0.0f)
        return;

    for (int i = 0; i < numSegments; ++i)
    {
        const auto colour = segmentColour (segmentThreshold (i));
        g.setColour ((paintedSegments & (1 << i)) != 0 ? colour : colour.withAlpha (0.1f));
        g.fillRoundedRectangle ({ x + 4.0f, bottom - (float) (i + 1) * pitch + 1.0f, juce::jmax (w - 8.0f, 0.0f), segmentHeight },
                                1.5f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> LevelBar::createAccessibilityHandler()
{
    return reading.createHandler (-120.0, 0.0);
}

} // namespace qrwui
