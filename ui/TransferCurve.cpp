/*
 * Plots output level against input level as a still picture with a moving dot on top. paintCurve()
 * draws the still part into an image, and paint() copies that image and then adds the dot, so a
 * moving level does not run the curve again for its many points. refresh() and resized() drop the
 * image, and the next paint() rebuilds it. Curve, grid and dot share positionFor(), which keeps
 * them aligned. Assigning outputForInput triggers nothing by itself, so refresh() has to follow
 * it.
 */
#include "ui/TransferCurve.h"

#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace qrwui
{

TransferCurve::TransferCurve()
{
    // Being opaque is a promise to cover the whole bounds. The fillAll in paintCurve() and the
    // full-size copy in paint() keep it.
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
}

juce::Colour TransferCurve::curveColour()
{
    return Palette::accent;
}

void TransferCurve::setThreshold (float newThresholdDb)
{
    if (newThresholdDb != thresholdDb)
    {
        thresholdDb = newThresholdDb;
        refresh();
    }
}

void TransferCurve::setDetectorLevel (float levelDb)
{
    // Only a move of about a pixel is worth a paint.
    const auto pixelDb = (maxDb - minDb) / std::max (1.0f, getPlotArea().getWidth());

    // With a plot 240 pixels wide a pixel is 60 / 240 = 0.25 dB. Smaller moves are not stored, so
    // a slow drift adds up against the last accepted level until it counts. The second test
    // catches a small step across minDb, where the dot appears or vanishes.
    if (std::abs (levelDb - detectorDb) >= pixelDb || ((levelDb < minDb) != (detectorDb < minDb)))
    {
        // Only where the dot was and where it goes are painted again.
        repaint (getDotBounds().getSmallestIntegerContainer().expanded (1));
        // Must stand between the two repaints, since getDotBounds() reads this field: the old
        // place before it, the new place after.
        detectorDb = levelDb;
        repaint (getDotBounds().getSmallestIntegerContainer().expanded (1));
    }
}

juce::Rectangle<float> TransferCurve::getDotBounds() const
{
    if (outputForInput == nullptr || detectorDb < minDb)
        return {};

    const auto radius = 4.0f * getDesignScale (*this);
    // A level above the range sits at the right edge, so +3 dB is shown at 0 dB.
    const auto level = std::min (detectorDb, maxDb);
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (positionFor (level, outputForInput (level)));
}

void TransferCurve::refresh()
{
    // An empty image fails the isValid() test in paint(), which forces a redraw even when the size
    // is unchanged.
    cached = {};
    repaint();
}

juce::Rectangle<float> TransferCurve::getPlotArea() const noexcept
{
    const auto scale = getDesignScale (*this);
    // At scale 1, a component of 300 by 200 gives a plot at x = 30, y = 4, measuring 266 by 176.
    return getLocalBounds().toFloat().withTrimmedLeft (26.0f * scale).withTrimmedBottom (16.0f * scale).reduced (4.0f * scale);
}

juce::Point<float> TransferCurve::positionFor (float inputDb, float outputDb) const noexcept
{
    // The output axis is turned over, so louder lies higher. Nothing is clamped: a level outside
    // the range lands outside the plot, and the painters clip it. In a plot from y = 4 to 180, an
    // output of -30 dB lies at y = 92.
    const auto area = getPlotArea();
    return { juce::jmap (inputDb, minDb, maxDb, area.getX(), area.getRight()),
             juce::jmap (outputDb, minDb, maxDb, area.getBottom(), area.getY()) };
}

void TransferCurve::resized()
{
    cached = {};
}

void TransferCurve::paint (juce::Graphics& g)
{
    // Everything but the dot is drawn once per size, setting and pixel scale, at the display's
    // pixel scale; the dot moves over it.
    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = std::max (1, juce::roundToInt ((float) getWidth() * pixelScale));
    const auto height = std::max (1, juce::roundToInt ((float) getHeight() * pixelScale));

    // The pixel scale is not stored. A change of scale shows up as a different pixel size.
    if (! cached.isValid() || cached.getWidth() != width || cached.getHeight() != height)
    {
        cached = juce::Image (juce::Image::RGB, width, height, false);
        juce::Graphics cg (cached);
        // Uses the ratio of the rounded sizes, not pixelScale, so the drawing fills the image
        // exactly. A width of 301 at 1.25 gives 376 pixels and a factor of 376 / 301.
        cg.addTransform (juce::AffineTransform::scale ((float) width / (float) std::max (1, getWidth()),
                                                       (float) height / (float) std::max (1, getHeight())));
        paintCurve (cg);
    }

    {
        // Pixel for pixel: copied, never resampled.
        const juce::Graphics::ScopedSaveState state (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (cached, getLocalBounds().toFloat());
    }

    if (const auto dot = getDotBounds(); ! dot.isEmpty())
    {
        g.reduceClipRegion (getPlotArea().toNearestIntEdges());
        g.setColour (Palette::pointer);
        g.fillEllipse (dot);
    }
}

void TransferCurve::paintCurve (juce::Graphics& g) const
{
    const auto scale = getDesignScale (*this);
    const auto area = getPlotArea();

    g.fillAll (juce::Colour (0xff15181a));

    // The grid, labelled on both axes.
    g.setFont (monospacedFont (9.0f * scale, juce::Font::plain));

    // Gives six lines, from -60 to 0. These steps are exact in float, so the last line is not lost
    // to rounding.
    for (auto db = minDb; db <= maxDb; db += gridStepDb)
    {
        const auto x = positionFor (db, minDb).x;
        const auto y = positionFor (minDb, db).y;

        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());

        g.setColour (Palette::textDim);
        const auto label = juce::String (juce::roundToInt (db));
        g.drawText (label, juce::Rectangle<float> (0.0f, y - 6.0f * scale, 24.0f * scale, 12.0f * scale),
                    juce::Justification::centredRight, false);
        g.drawText (label, juce::Rectangle<float> (x - 14.0f * scale, area.getBottom() + 3.0f * scale, 28.0f * scale, 12.0f * scale),
                    juce::Justification::centred, false);
    }

    g.saveState();
    // Keeps the curve inside the plot where its output leaves the range. restoreState() below
    // lifts the clip again.
    g.reduceClipRegion (area.toNearestIntEdges());

    // Unity: what the curve would be with no compression and no gain.
    g.setColour (Palette::textDim.withAlpha (0.5f));
    g.drawLine ({ positionFor (minDb, minDb), positionFor (maxDb, maxDb) }, 1.0f);

    if (thresholdDb >= minDb && thresholdDb <= maxDb)
    {
        g.setColour (Palette::textDim);
        const auto x = positionFor (thresholdDb, minDb).x;
        const float dashes[] { 3.0f * scale, 3.0f * scale };
        g.drawDashedLine ({ x, area.getY(), x, area.getBottom() }, dashes, 2, 1.0f);
    }

    if (outputForInput != nullptr)
    {
        // One point per pixel column: the curve as the gain computer gives it, nothing smoothed.
        juce::Path curve;
        curve.startNewSubPath (positionFor (minDb, outputForInput (minDb)));

        for (auto x = area.getX() + 1.0f; x <= area.getRight(); x += 1.0f)
        {
            const auto inputDb = juce::jmap (x, area.getX(), area.getRight(), minDb, maxDb);
            curve.lineTo (positionFor (inputDb, outputForInput (inputDb)));
        }

        g.setColour (curveColour());
        g.strokePath (curve, juce::PathStrokeType (2.0f * scale));
    }

    g.restoreState();
}

} // namespace qrwui
