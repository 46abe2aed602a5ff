/*
 * Shows a level in dB as a needle swinging over a printed scale. advance() moves the needle by one
 * tick, needleHasMoved() tells whether that shows on screen, and repaintNeedle() marks the area to
 * redraw. paint() then takes the face from StaticLayer and draws the needle, its cover and the
 * glass over it. These steps are tied together by paintedNeedleAngle, the angle last painted in
 * full, where NaN stands for none. Shapes are worked out in design units and scaled when painted.
 */
#include "ui/VuMeter.h"

#include "ui/Backdrop.h"
#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"
#include "ui/StaticLayer.h"

#include <cmath>
#include <limits>

namespace qrwui
{

namespace
{
constexpr auto halfSweep = 0.82f; // the scale spans +-0.82 rad (about 47 degrees) around twelve o'clock
}

// The formatter given to reading drops the sign for gain reduction, so -6.5 reads as "6.5 dB".
VuMeter::VuMeter (juce::String captionText, float minimumDb, float maximumDb, std::vector<float> tickValues,
                  bool isGainReductionMeter)
    : reading (*this, [this] (float db) { return juce::String (gainReductionMode ? std::abs (db) : db, 1) + " dB"; }),
      caption (std::move (captionText)),
      minDb (minimumDb),
      maxDb (maximumDb),
      ticks (std::move (tickValues)),
      gainReductionMode (isGainReductionMeter)
{
    setInterceptsMouseClicks (false, false);
}

void VuMeter::parentHierarchyChanged()
{
    // The answer may differ under another parent, so it is asked for again whenever the hierarchy
    // changes. JUCE does not paint what lies behind an opaque component.
    setOpaque (Backdrop::isAvailable (*this));
}

// Maps minDb to -0.82 rad and maxDb to +0.82 rad, with zero at twelve o'clock. On a scale from -24
// to 0, -18 gives 6 * 1.64 / 24 - 0.82 = -0.41. Values beyond the ends stop there, so the needle's
// overshoot past the scale does not show.
float VuMeter::angleForDb (float db) const noexcept
{
    const auto range = maxDb - minDb;

    // A scale without any width would divide by zero; it rests at the left end instead.
    if (range == 0.0f)
        return -halfSweep;

    const auto clamped = db < minDb ? minDb : juce::jmin (db, maxDb);
    return (clamped - minDb) * (2.0f * halfSweep) / range - halfSweep;
}

// Gain reduction is worst at the low end, so the zone is the lowest 30 percent: -20 to -14 on a
// scale from -20 to 0. Otherwise it is the top 14 percent: -7 to 0 on a scale from -50 to 0.
juce::Range<float> VuMeter::getRedZone() const noexcept
{
    const auto range = maxDb - minDb;
    return gainReductionMode ? juce::Range<float> (minDb, minDb + 0.3f * range)
                             : juce::Range<float> (maxDb - 0.14f * range, maxDb);
}

bool VuMeter::isInRedZone (float db) const noexcept
{
    const auto zone = getRedZone();
    // The zone's inner edge counts as red, and so does a value beyond the scale on the red side.
    return gainReductionMode ? db <= zone.getEnd() : db >= zone.getStart();
}

VuMeter::Geometry VuMeter::getGeometry() const
{
    // Dividing by the design scale gives design units, so whoever draws with this geometry must
    // scale the graphics context first.
    const auto face = (getLocalBounds().toFloat() / getDesignScale (*this)).reduced (8.0f);
    const auto fw = face.getWidth();
    const auto fh = face.getHeight();

    // The arc is as large as the face's width (less room for the numbers) or height allows;
    // a face too narrow for any arc gets a point.
    const auto radius = juce::jmax (0.0f, juce::jmin ((fw * 0.5f - 26.0f) / std::sin (halfSweep), fh * 0.92f));
    // The arc's top lies 34 units below the face's top, which leaves room for ticks and numbers,
    // unless that puts the pivot more than 18 percent of the height below the face. For a face of
    // 200 by 120 at y = 8, the radius is about 101 and the pivot is at about 143, below the face's
    // bottom at 128.
    const auto pivotY = juce::jmin (face.getY() + 34.0f + radius, face.getBottom() + 0.18f * fh);

    return { face, radius, { face.getCentreX(), pivotY } };
}

// Expects 30 calls a second; another rate changes the needle's speed. The velocity carried from
// tick to tick makes it overshoot: from rest with a target 10 dB higher, it has moved about 3.7,
// 8.1 and 11.3 dB after three ticks.
void VuMeter::advance (float db) noexcept
{
    needleTarget = db < minDb - 2.0f ? minDb - 2.0f : std::min (maxDb + 1.0f, db);
    const auto a = 1.0f - std::exp (-(1.0f / 30.0f) / 0.09f); // a 90 ms time constant over one tick

    needleVelocity = ((a * (needleTarget - needleDb)) * 2.2f + needleVelocity) * 0.55f;

    const auto position = needleDb + needleVelocity;
    // The needle's limits are 1 dB wider than the target's at both ends, which leaves some room
    // for the overshoot.
    needleDb = position < minDb - 3.0f ? minDb - 3.0f : std::min (position, maxDb + 2.0f);
}

bool VuMeter::isAtRest() const noexcept
{
    // Both tests are needed, because a needle swinging through its target is close to it but still
    // moving.
    return std::abs (needleTarget - needleDb) < 0.001f && std::abs (needleVelocity) < 0.001f;
}

bool VuMeter::needleHasMoved() const
{
    if (std::isnan (paintedNeedleAngle))
        return true;

    // The tip moves furthest: its arc length in pixels.
    const auto tipRadius = (getGeometry().radius + 6.0f) * getDesignScale (*this);
    // Compares with the painted angle and not the previous tick, so small moves add up. With a tip
    // radius of 100 pixels, 0.01 rad is one pixel.
    return std::abs (angleForDb (needleDb) - paintedNeedleAngle) * tipRadius >= 1.0f;
}

// Covers the settings that paintFace() draws from. A new setting used there must be added here
// too, or the layer would keep showing the old face.
juce::uint64 VuMeter::getStaticArtworkKey() const
{
    StaticArtwork::Key key;
    key.add (caption).add (minDb).add (maxDb).add (gainReductionMode ? 1 : 0);

    for (const auto tick : ticks)
        key.add (tick);

    return key.get();
}

void VuMeter::paintStaticArtwork (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (getDesignScale (*this)));
    paintFace (g, getGeometry());
}

void VuMeter::repaintNeedle()
{
    // With no painted angle known, the old needle's place is unknown as well, so the whole meter
    // is redrawn.
    if (std::isnan (paintedNeedleAngle))
        repaint();
    else
        repaint (getNeedleArea (paintedNeedleAngle).getUnion (getNeedleArea (angleForDb (needleDb))));
}

juce::Rectangle<int> VuMeter::getNeedleArea (float angle) const
{
    const auto [face, radius, pivot] = getGeometry();
    // Must stay the same line that paintNeedle() draws, or parts of an old needle would be left
    // behind.
    const juce::Line<float> needle (pivot.getPointOnCircumference (0.18f * radius, angle),
                                    pivot.getPointOnCircumference (radius + 6.0f, angle));
    const auto line = juce::Rectangle<float> (needle.getStart(), needle.getEnd());

    // The shadow lies 3 units down and right; the wider of the two strokes is 2.4 units.
    const auto covered = line.getUnion (line.translated (3.0f, 3.0f)).expanded (2.0f).getIntersection (face);
    const auto scale = getDesignScale (*this);
    // Back to component pixels, rounded outwards, with one more pixel for the soft edges of the
    // strokes.
    return (covered * scale).getSmallestIntegerContainer().expanded (1);
}

void VuMeter::paint (juce::Graphics& g)
{
    // The needle counts as painted where it is only when the paint reaches all of it: a paint
    // of part of the meter leaves the rest of the old needle on the screen.
    const auto angle = angleForDb (needleDb);
    // Tested before the scaling transform below, while the clip is still in the component pixels
    // that getNeedleArea() returns.
    const auto paintsWholeNeedle = g.getClipBounds().contains (getNeedleArea (angle));

    StaticLayer::drawBehind (g, *this);

    g.addTransform (juce::AffineTransform::scale (getDesignScale (*this)));
    paintNeedle (g, getGeometry());

    if (paintsWholeNeedle)
        paintedNeedleAngle = angle;
}

void VuMeter::paintFace (juce::Graphics& g, const Geometry& geometry) const
{
    drawInset (g, getLocalBounds().toFloat() / getDesignScale (*this), 10.0f);

    const auto [face, radius, pivot] = geometry;

    const auto fx = face.getX();
    const auto fy = face.getY();
    const auto fw = face.getWidth();
    const auto fh = face.getHeight();
    const auto fb = face.getBottom();
    const auto cx = face.getCentreX();

    // Face, lit from its top centre.
    g.setGradientFill (juce::ColourGradient (Palette::meterFace.brighter (0.08f), cx, fy,
                                             Palette::meterFaceEdge, cx, fb + 0.4f * fh, true));
    g.fillRoundedRectangle (face, 6.0f);

    // Scale arc and red zone.
    juce::Path arc;
    // JUCE measures arc angles and getPointOnCircumference() angles clockwise from twelve o'clock,
    // so angleForDb() serves both.
    arc.addCentredArc (pivot.x, pivot.y, radius, radius, 0.0f, -halfSweep, halfSweep, true);
    g.setColour (Palette::ink.withAlpha (0.75f));
    g.strokePath (arc, juce::PathStrokeType (1.4f));

    const auto zone = getRedZone();
    juce::Path zoneArc;
    // A stroke 5 units wide centred 3 units out covers 0.5 to 5.5 units beyond the arc, so the
    // band runs along its outer side.
    zoneArc.addCentredArc (pivot.x, pivot.y, radius + 3.0f, radius + 3.0f, 0.0f,
                           angleForDb (zone.getStart()), angleForDb (zone.getEnd()), true);
    g.setColour (Palette::red);
    g.strokePath (zoneArc, juce::PathStrokeType (5.0f));

    // Ticks and numbers.
    g.setFont (monospacedFont (10.5f, juce::Font::bold));

    for (const auto tick : ticks)
    {
        const auto angle = angleForDb (tick);

        g.setColour (Palette::ink);
        g.drawLine ({ pivot.getPointOnCircumference (radius, angle),
                      pivot.getPointOnCircumference (radius + 9.0f, angle) }, 1.6f);

        const auto numberCentre = pivot.getPointOnCircumference (radius + 20.0f, angle);
        g.setColour (isInRedZone (tick) ? Palette::red : Palette::ink);
        // Numbers carry no sign and no decimals: -20 is printed as 20.
        g.drawText (juce::String (std::lround (std::abs (tick))),
                    juce::Rectangle<float> (numberCentre.x - 14.0f, numberCentre.y - 7.0f, 28.0f, 14.0f),
                    juce::Justification::centred, true);
    }

    // Caption and unit.
    g.setColour (Palette::ink.withAlpha (0.8f));
    g.setFont (monospacedFont (10.0f, juce::Font::bold));
    g.drawText (caption, juce::Rectangle<float> (fx, fy + 0.56f * fh, fw, 14.0f), juce::Justification::centred, false);
    g.setFont (defaultFont (9.5f, juce::Font::bold));
    g.drawText ("dB", juce::Rectangle<float> (fx, fy + 0.56f * fh + 15.0f, fw, 12.0f), juce::Justification::centred, false);
}

// The cover and the glass lie over the needle, so they cannot belong to the static face and are
// drawn again after it.
void VuMeter::paintNeedle (juce::Graphics& g, const Geometry& geometry) const
{
    const auto [face, radius, pivot] = geometry;
    const auto fx = face.getX();
    const auto fy = face.getY();
    const auto fw = face.getWidth();
    const auto fh = face.getHeight();
    const auto fb = face.getBottom();
    const auto cx = face.getCentreX();

    // Needle and its shadow, kept on the face.
    {
        juce::Graphics::ScopedSaveState savedState (g);
        g.reduceClipRegion (face.toNearestInt());

        const auto angle = angleForDb (needleDb);
        const juce::Line<float> needle (pivot.getPointOnCircumference (0.18f * radius, angle),
                                        pivot.getPointOnCircumference (radius + 6.0f, angle));
        const juce::Point<float> shadowOffset (3.0f, 3.0f);

        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.drawLine ({ needle.getStart() + shadowOffset, needle.getEnd() + shadowOffset }, 2.4f);
        g.setColour (Palette::ink);
        g.drawLine (needle, 1.8f);
    }

    // Cover over the needle's root.
    const auto coverWidth = 0.36f * fw;
    // Works out at 16 percent of the face's height above its bottom edge: 6 percent plus half of
    // 20 percent.
    const auto coverTop = (fb - fh * 0.06f) - (fh * 0.2f) * 0.5f;
    g.setColour (juce::Colour (0xff2a2a28));
    g.fillRoundedRectangle ({ cx - coverWidth * 0.5f, juce::jmin (fb, coverTop), coverWidth, juce::jmax (fb - coverTop, 0.0f) }, 5.0f);

    // Glass sheen over the top of the face.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.28f), fx, fy,
                                             juce::Colours::white.withAlpha (0.0f), fx, fy + 0.5f * fh, false));
    g.fillRoundedRectangle ({ fx, fy, fw, juce::jmax (0.45f * fh, 0.0f) }, 6.0f);
}

std::unique_ptr<juce::AccessibilityHandler> VuMeter::createAccessibilityHandler()
{
    // Gain reduction is offered as a positive amount, matching the unsigned text: a minDb of -20
    // gives a range from 0 to 20.
    return reading.createHandler (gainReductionMode ? 0.0 : (double) minDb, gainReductionMode ? (double) -minDb : (double) maxDb);
}

} // namespace qrwui
