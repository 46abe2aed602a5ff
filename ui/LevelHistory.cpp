#include "ui/LevelHistory.h"

#include "ui/AccessibleValue.h"
#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace qrwui
{

namespace
{
constexpr float grabDistance = 6.0f;    // pixels from the threshold line that still grab it
constexpr float fineDragFactor = 0.1f;  // Shift, Ctrl or Cmd: as the knobs

const juce::Colour background { 0xff15181a };
const juce::Colour inputColour = Palette::textDim.withAlpha (0.35f);
const juce::Colour outputColour = Palette::text;
} // namespace

LevelHistory::LevelHistory()
    : reading (*this, [this] (float db)
      {
          return "Gain reduction, most in the last " + juce::String (juce::roundToInt (seconds)) + " s: "
               + juce::String (std::abs (db), 1) + " dB";
      })
{
    setOpaque (true);
    setWantsKeyboardFocus (true);
    addAndMakeVisible (thresholdLine);
    setTimeSpan (seconds, framesPerSecond);
    reading.update (0.0f);
}

LevelHistory::ThresholdLine::ThresholdLine (LevelHistory& owner) : history (owner)
{
    setTitle ("Threshold line");
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

std::unique_ptr<juce::AccessibilityHandler> LevelHistory::ThresholdLine::createAccessibilityHandler()
{
    auto value = std::make_unique<AccessibleValue> (AccessibleValue::Functions {
        [this] { return (double) history.thresholdDb; },
        [this] { return juce::String (history.thresholdDb, 1) + " dB"; },
        [this] (double db) { history.setThresholdFromAssistiveTechnology ((float) db); },
        [this] { return juce::AccessibilityValueInterface::AccessibleValueRange ({ history.thresholdRangeDb.getStart(), history.thresholdRangeDb.getEnd() }, history.fineDb); } });

    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::slider, juce::AccessibilityActions(),
                                                         juce::AccessibilityHandler::Interfaces { std::move (value) });
}

void LevelHistory::setThresholdFromAssistiveTechnology (float newThresholdDb)
{
    // One gesture, as a key press on the line makes.
    if (onThresholdDragStarted != nullptr)
        onThresholdDragStarted();

    if (onThresholdDragged != nullptr)
        onThresholdDragged (thresholdRangeDb.clipValue (newThresholdDb));

    if (onThresholdDragEnded != nullptr)
        onThresholdDragEnded();
}

void LevelHistory::placeThresholdLine()
{
    const auto y = yForDb (thresholdDb);
    const auto area = getPlotArea();
    thresholdLine.setBounds (area.getX(), juce::roundToInt (y - grabDistance), area.getWidth(), juce::roundToInt (2.0f * grabDistance));
}

std::unique_ptr<juce::AccessibilityHandler> LevelHistory::createAccessibilityHandler()
{
    return reading.createHandler (-60.0, 0.0);
}

bool LevelHistory::keyPressed (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto shift = key.getModifiers().isShiftDown();
    float step = 0.0f;

    if (code == juce::KeyPress::upKey)            step = shift ? finerDb : fineDb;
    else if (code == juce::KeyPress::downKey)     step = -(shift ? finerDb : fineDb);
    else if (code == juce::KeyPress::pageUpKey)   step = coarseDb;
    else if (code == juce::KeyPress::pageDownKey) step = -coarseDb;
    else return false;

    if (onThresholdDragStarted != nullptr)
        onThresholdDragStarted();

    if (onThresholdDragged != nullptr)
        onThresholdDragged (thresholdRangeDb.clipValue (thresholdDb + step));

    if (onThresholdDragEnded != nullptr)
        onThresholdDragEnded();

    return true;
}

juce::Colour LevelHistory::gainReductionColour()
{
    return Palette::accent;
}

juce::Colour LevelHistory::secondReductionColour()
{
    return Palette::red;
}

void LevelHistory::setChannelNames (const juce::String& first, const juce::String& second)
{
    if (first != channelNames[0] || second != channelNames[1])
    {
        channelNames[0] = first;
        channelNames[1] = second;
        repaint();
    }
}

void LevelHistory::setTimeSpan (double newSeconds, double newFramesPerSecond)
{
    seconds = std::max (0.1, newSeconds);
    framesPerSecond = std::max (1.0, newFramesPerSecond);
    kept.assign ((size_t) std::ceil (seconds * framesPerSecond) + 1, {});
    keptNext = keptCount = 0;
    clearHistory();
    repaint();
}

juce::Rectangle<int> LevelHistory::getPlotArea() const noexcept
{
    const auto scale = getDesignScale (*this);
    return getLocalBounds().withTrimmedLeft (juce::roundToInt (26.0f * scale)).reduced (0, juce::roundToInt (4.0f * scale));
}

float LevelHistory::yForDb (float db) const noexcept
{
    const auto area = getPlotArea().toFloat();
    return juce::jmap (juce::jlimit (minDb, maxDb, db), maxDb, minDb, area.getY(), area.getBottom());
}

float LevelHistory::xForFramesAgo (double framesAgo) const noexcept
{
    const auto area = getPlotArea().toFloat();
    return area.getRight() - (0.5f + (float) (framesAgo / framesPerColumn)) / pixelScale;
}

float LevelHistory::imageYForDb (float db) const noexcept
{
    return (yForDb (db) - (float) getPlotArea().getY()) * pixelScale;
}

void LevelHistory::resized()
{
    drawKeptFrames();
    placeThresholdLine();
    repaint();
}

void LevelHistory::drawKeptFrames()
{
    clearHistory();

    // The kept frames again, oldest first, at the new size.
    const auto oldest = (keptNext + kept.size() - keptCount) % std::max<size_t> (1, kept.size());
    const auto firstRun = std::min (keptCount, kept.size() - oldest);

    // The oldest column's lines start level, not from the top.
    if (keptCount > 0)
        previous = kept[oldest];

    draw (kept.data() + oldest, (int) firstRun);
    draw (kept.data(), (int) (keptCount - firstRun));
}

void LevelHistory::clearHistory()
{
    const auto area = getPlotArea();
    const auto width = juce::roundToInt ((float) area.getWidth() * pixelScale);
    const auto height = juce::roundToInt ((float) area.getHeight() * pixelScale);

    // Opaque, with the background and the grid in it, so that paint() copies it rather than
    // blending it.
    image = width <= 0 || height <= 0 ? juce::Image() : juce::Image (juce::Image::RGB, width, height, false);

    for (int x = 0; x < image.getWidth(); ++x)
        clearColumn (x);

    framesPerColumn = image.getWidth() > 0 ? seconds * framesPerSecond / image.getWidth() : 1.0;
    framesInColumn = 0.0;
    nextColumn = 0;
    pending = {};
    previous = {};
    columnGainReduction.assign ((size_t) image.getWidth(), 0.0f);
}

void LevelHistory::push (const Frame* frames, int numFrames)
{
    for (int i = 0; i < numFrames && ! kept.empty(); ++i)
    {
        kept[keptNext] = frames[i];
        keptNext = (keptNext + 1) % kept.size();
        keptCount = std::min (keptCount + 1, kept.size());
    }

    draw (frames, numFrames);
}

void LevelHistory::draw (const Frame* frames, int numFrames)
{
    if (! image.isValid() || numFrames <= 0)
        return;

    int newColumns = 0;

    for (int i = 0; i < numFrames; ++i)
    {
        const auto& frame = frames[i];
        pending.inputDb = std::max (pending.inputDb, frame.inputDb);
        pending.outputDb = std::max (pending.outputDb, frame.outputDb);
        pending.gainReductionDb = std::min (pending.gainReductionDb, frame.gainReductionDb);
        pending.channelsApart = pending.channelsApart || frame.channelsApart;

        for (int c = 0; c < 2; ++c)
            pending.channelReductionDb[c] = std::min (pending.channelReductionDb[c],
                                                      frame.channelsApart ? frame.channelReductionDb[c] : frame.gainReductionDb);

        framesInColumn += 1.0;

        // A column takes every frame that reaches into it: a frame that ends inside the next
        // column (or covers several, when a frame is wider than a column) starts it too.
        while (framesInColumn >= framesPerColumn)
        {
            drawColumn (pending);
            ++newColumns;
            framesInColumn -= framesPerColumn;
            pending = framesInColumn > 0.0 ? frame : Frame {};
        }
    }

    if (newColumns > 0)
        repaint (getPlotArea());
}

namespace
{
/** Blends an opaque colour over column x of `pixels` from `top` to `bottom` (in pixels; a partly
    covered pixel at either end takes the colour by how much of it is covered). */
void fillColumnSpan (juce::Image::BitmapData& pixels, int x, float top, float bottom, juce::Colour colour)
{
    const auto first = std::max (0, (int) std::floor (top));
    const auto last = std::min (pixels.height - 1, (int) std::ceil (bottom) - 1);

    for (int y = first; y <= last; ++y)
    {
        const auto coverage = std::min (bottom, (float) y + 1.0f) - std::max (top, (float) y);

        if (coverage >= 1.0f)
            pixels.setPixelColour (x, y, colour);
        else if (coverage > 0.0f)
            pixels.setPixelColour (x, y, pixels.getPixelColour (x, y).interpolatedWith (colour, coverage));
    }
}
} // namespace

void LevelHistory::clearColumn (int x)
{
    // Pixels are written through one BitmapData per column: Image::setPixelAt makes one for
    // every pixel, and a Graphics context costs more than the column it draws.
    juce::Image::BitmapData pixels (image, x, 0, 1, image.getHeight(), juce::Image::BitmapData::writeOnly);
    const auto grid = background.overlaidWith (juce::Colours::white.withAlpha (0.07f));
    const auto gridRows = std::max (1, juce::roundToInt (pixelScale));

    for (int y = 0; y < pixels.height; ++y)
        pixels.setPixelColour (0, y, background);

    for (auto db = maxDb; db >= minDb; db -= gridStepDb)
    {
        const auto first = juce::roundToInt (imageYForDb (db));

        for (auto y = first; y < first + gridRows; ++y)
            if (juce::isPositiveAndBelow (y, pixels.height))
                pixels.setPixelColour (0, y, grid);
    }
}

void LevelHistory::drawColumn (const Frame& column)
{
    const auto width = image.getWidth();

    // The image is a ring of columns: the new one replaces the oldest, and paint() shows the
    // ring from the oldest column on, so nothing already drawn is moved.
    const auto x = nextColumn;
    nextColumn = (nextColumn + 1) % width;
    clearColumn (x);

    columnGainReduction[(size_t) x] = column.gainReductionDb;

    const auto yIn = [this] (float db) { return imageYForDb (db); };
    const auto halfLine = 0.75f * pixelScale;

    juce::Image::BitmapData pixels (image, x, 0, 1, image.getHeight(), juce::Image::BitmapData::readWrite);

    // The input: a dim area up from the bottom.
    fillColumnSpan (pixels, 0, yIn (column.inputDb), (float) pixels.height, background.overlaidWith (inputColour));

    // The output and the gain reduction as lines: each column joins its value to the last one's.
    const auto segment = [&pixels, halfLine] (float from, float to, juce::Colour colour)
    {
        fillColumnSpan (pixels, 0, std::min (from, to) - halfLine, std::max (from, to) + halfLine, colour);
    };

    if (column.outputDb > minDb)
        segment (yIn (std::max (previous.outputDb, minDb)), yIn (column.outputDb), outputColour);

    // Channels apart: a line each, each from where the last column left it (from the one line,
    // where the channels part).
    if (column.channelsApart)
    {
        for (int c = 1; c >= 0; --c)
        {
            const auto from = previous.channelsApart ? previous.channelReductionDb[c] : previous.gainReductionDb;
            segment (yIn (from), yIn (column.channelReductionDb[c]), c == 0 ? gainReductionColour() : secondReductionColour());
        }
    }
    else
    {
        segment (yIn (previous.gainReductionDb), yIn (column.gainReductionDb), gainReductionColour());
    }

    previous = column;
}

float LevelHistory::getDeepestGainReductionDb() const noexcept
{
    return columnGainReduction.empty() ? 0.0f : *std::min_element (columnGainReduction.begin(), columnGainReduction.end());
}

void LevelHistory::setThreshold (float newThresholdDb)
{
    if (newThresholdDb != thresholdDb)
    {
        thresholdDb = newThresholdDb;
        placeThresholdLine();
        repaint();

        if (auto* handler = thresholdLine.getAccessibilityHandler())
            handler->notifyAccessibilityEvent (juce::AccessibilityEvent::valueChanged);
    }
}

void LevelHistory::paint (juce::Graphics& g)
{
    // Shown at another pixel scale (a display with more pixels, a host's scaling): the image is
    // made again at that scale, from the kept frames.
    if (const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor(); physicalScale != pixelScale)
    {
        pixelScale = physicalScale;
        drawKeptFrames();
    }

    const auto scale = getDesignScale (*this);
    const auto area = getPlotArea();

    {
        // The image covers the plot, grid included: only the labels' strip and the margins are
        // filled, so that a frame of scrolling sets each pixel of the plot once.
        const juce::Graphics::ScopedSaveState state (g);

        if (image.isValid())
            g.excludeClipRegion (area);

        g.fillAll (background);
    }

    g.setFont (monospacedFont (9.0f * scale, juce::Font::plain));
    g.setColour (Palette::textDim);

    for (auto db = maxDb; db >= minDb; db -= gridStepDb)
    {
        const auto y = yForDb (db);
        g.drawText (juce::String (juce::roundToInt (db)), juce::Rectangle<float> (0.0f, y - 6.0f * scale, 22.0f * scale, 12.0f * scale),
                    juce::Justification::centredRight, false);
    }

    if (image.isValid())
    {
        // The oldest column (the next to be drawn over) at the left, the newest at the right,
        // pixel for pixel in the image's own grid.
        const juce::Graphics::ScopedSaveState state (g);
        g.addTransform (juce::AffineTransform::scale (1.0f / pixelScale).translated (area.getPosition()));
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);

        const auto older = image.getWidth() - nextColumn;
        g.drawImage (image, 0, 0, older, image.getHeight(), nextColumn, 0, older, image.getHeight());

        if (nextColumn > 0)
            g.drawImage (image, older, 0, nextColumn, image.getHeight(), 0, 0, nextColumn, image.getHeight());
    }

    // The legend of the channels' lines, in the plot's bottom-right corner, where only the input's
    // area lies: a stroke of each line's colour before its name, on the background.
    if (channelNames[0].isNotEmpty() || channelNames[1].isNotEmpty())
    {
        auto legend = area.toFloat().reduced (4.0f * scale).removeFromBottom (14.0f * scale).removeFromRight (62.0f * scale);
        g.setColour (background.withAlpha (0.85f));
        g.fillRoundedRectangle (legend, 2.0f * scale);
        g.setFont (monospacedFont (10.0f * scale, juce::Font::bold));
        legend.removeFromRight (4.0f * scale);

        for (int c = 1; c >= 0; --c)
        {
            const auto name = legend.removeFromRight (8.0f * scale);
            const auto stroke = legend.removeFromRight (14.0f * scale).withSizeKeepingCentre (10.0f * scale, 2.0f * scale);
            legend.removeFromRight (6.0f * scale);

            g.setColour (c == 0 ? gainReductionColour() : secondReductionColour());
            g.fillRect (stroke);
            g.drawText (channelNames[c], name, juce::Justification::centredRight, false);
        }
    }

    // The threshold, and its value while it is dragged. Its dashes are filled as rectangles:
    // stroking a dash pattern builds a path for every dash, on every frame of scrolling.
    const auto y = yForDb (thresholdDb);
    const auto thickness = dragging ? 1.5f : 1.0f;
    const auto dash = 5.0f * scale, gap = 3.0f * scale;
    g.setColour (Palette::text.withAlpha (dragging ? 0.9f : 0.55f));

    juce::RectangleList<float> dashes;

    for (auto x = (float) area.getX(); x < (float) area.getRight(); x += dash + gap)
        dashes.addWithoutMerging ({ x, y - thickness / 2.0f, std::min (dash, (float) area.getRight() - x), thickness });

    g.fillRectList (dashes);

    if (dragging)
    {
        g.setColour (Palette::accent);
        g.setFont (monospacedFont (11.0f * scale, juce::Font::bold));
        g.drawText (juce::String (thresholdDb, 1) + " dB",
                    juce::Rectangle<float> ((float) area.getX() + 6.0f * scale, y - 16.0f * scale, 90.0f * scale, 14.0f * scale),
                    juce::Justification::centredLeft, false);
    }
}

juce::MouseCursor LevelHistory::getMouseCursor()
{
    const auto position = getMouseXYRelative().toFloat();
    return dragging || std::abs (position.y - yForDb (thresholdDb)) <= grabDistance ? juce::MouseCursor::UpDownResizeCursor
                                                                                   : juce::MouseCursor::NormalCursor;
}

void LevelHistory::mouseDown (const juce::MouseEvent& event)
{
    if (std::abs (event.position.y - yForDb (thresholdDb)) > grabDistance)
        return;

    dragging = true;
    dragStartDb = thresholdDb;

    if (onThresholdDragStarted != nullptr)
        onThresholdDragStarted();

    repaint();
}

void LevelHistory::mouseDrag (const juce::MouseEvent& event)
{
    if (! dragging)
        return;

    const auto area = getPlotArea().toFloat();
    const auto dbPerPixel = (maxDb - minDb) / std::max (1.0f, area.getHeight());
    const auto fine = event.mods.isShiftDown() || event.mods.isCtrlDown() || event.mods.isCommandDown();
    const auto moved = -(float) event.getDistanceFromDragStartY() * dbPerPixel * (fine ? fineDragFactor : 1.0f);
    const auto dragged = thresholdRangeDb.clipValue (dragStartDb + moved);

    if (onThresholdDragged != nullptr)
        onThresholdDragged (dragged);
}

void LevelHistory::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    if (onThresholdDragEnded != nullptr)
        onThresholdDragEnded();

    repaint();
}

} // namespace qrwui
