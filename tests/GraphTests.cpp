// The graph view's parts, drawn on their own: the static curve against the audio path's gain
// computer.

#include "dsp/Compressor.h"
#include "plugin/Processor.h"
#include "TestSignals.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/DesignScale.h"
#include "ui/LevelHistory.h"
#include "ui/TransferCurve.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace cp
{
namespace
{

/** The vertical centre of the curve's stroke in pixel column x of the image, weighted by how
    much of the curve's colour each pixel holds; NaN where the column has none of it. */
float curveCentreInColumn (const juce::Image& image, int x, juce::Rectangle<float> plot)
{
    double weighted = 0.0, total = 0.0;

    for (auto y = (int) plot.getY(); y <= (int) plot.getBottom(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);
        const auto red = (float) pixel.getRed();

        // The curve's amber: much more red than blue. The grid, the 1:1 line and the background
        // are greys, with blue about as strong as red.
        if (red > 60.0f && (float) pixel.getBlue() < 0.5f * red)
        {
            weighted += ((double) y + 0.5) * red; // a pixel row's centre
            total += red;
        }
    }

    return total > 0.0 ? (float) (weighted / total) : std::numeric_limits<float>::quiet_NaN();
}

struct CurveSetting
{
    float thresholdDb, ratio, kneeDb, makeupDb;
    bool autoGain;
};

std::ostream& operator<< (std::ostream& os, const CurveSetting& s)
{
    return os << "T" << s.thresholdDb << "_R" << s.ratio << "_W" << s.kneeDb << "_M" << s.makeupDb << (s.autoGain ? "_auto" : "");
}

class TransferCurveDrawing : public testing::TestWithParam<CurveSetting> {};

TEST_P (TransferCurveDrawing, DrawsTheAudioPathsGainComputerWithinAPixel)
{
    const auto& setting = GetParam();
    Processor processor;
    test::setParameter (processor, "cp_threshold", setting.thresholdDb);
    test::setParameter (processor, "cp_ratio", setting.ratio);
    test::setParameter (processor, "cp_knee", setting.kneeDb);
    test::setParameter (processor, "cp_makeup", setting.makeupDb);
    test::setParameter (processor, "cp_auto", setting.autoGain ? 1.0f : 0.0f);

    qrwui::TransferCurve curve;
    curve.setBounds (0, 0, 320, 300);
    curve.setThreshold (setting.thresholdDb);
    curve.outputForInput = [&processor] (float inputDb) { return processor.staticCurveOutputDb (inputDb); };

    const auto image = curve.createComponentSnapshot (curve.getLocalBounds(), true, 1.0f);
    const auto plot = curve.getPlotArea();

    // The expected levels from the gain computer itself, not from the curve's feed.
    const auto makeupDb = (double) setting.makeupDb
                        + (setting.autoGain ? autoMakeupDb (setting.thresholdDb, setting.ratio, setting.kneeDb) : 0.0);
    int checked = 0;

    for (const auto inputDb : { -57.0f, -51.0f, -45.0f, -39.0f, -33.0f, -27.0f, -21.0f, -15.0f, -9.0f, -3.0f })
    {
        const auto outputDb = (float) ((double) inputDb + computeGainDb (inputDb, setting.thresholdDb, setting.ratio, setting.kneeDb) + makeupDb);

        if (outputDb > qrwui::TransferCurve::maxDb - 1.0f || outputDb < qrwui::TransferCurve::minDb + 1.0f)
            continue;

        const auto expected = curve.positionFor (inputDb, outputDb);
        const auto drawn = curveCentreInColumn (image, juce::roundToInt (expected.x), plot);

        ASSERT_FALSE (std::isnan (drawn)) << "no curve at " << inputDb << " dB";
        EXPECT_NEAR (drawn, expected.y, 1.0f) << "input " << inputDb << " dB, output " << outputDb << " dB";
        ++checked;
    }

    EXPECT_GE (checked, 8);
}

INSTANTIATE_TEST_SUITE_P (Settings, TransferCurveDrawing, testing::Values (
    CurveSetting { -30.0f, 4.0f, 0.0f, 0.0f, false },    // hard knee
    CurveSetting { -24.0f, 2.0f, 12.0f, 0.0f, true },    // wide knee, auto gain
    CurveSetting { -40.0f, 10.0f, 6.0f, 6.0f, false })); // steep, with make-up

//==============================================================================
/** Sets the processor to -30 dB and 4:1 with a hard knee and no auto gain, prepares it at 48 kHz
    in blocks of 480 and listens to its frames. */
void prepareForTheHistory (Processor& processor)
{
    test::setParameter (processor, "cp_threshold", -30.0f);
    test::setParameter (processor, "cp_ratio", 4.0f);
    test::setParameter (processor, "cp_knee", 0.0f);
    test::setParameter (processor, "cp_auto", 0.0f);
    processor.prepareToPlay (48000.0, 480);
    processor.meterFrames.setListening (true);
}

TEST (LevelHistoryDrawing, ShowsTheGainReductionTheProcessorReportsWhereItHappened)
{
    // A tone steps from -40 to -10 dBFS and back: at -30 dB and 4:1 (hard knee, 10 ms attack,
    // 100 ms release) the reduction reaches 15 dB.
    Processor processor;
    test::setParameter (processor, "cp_attack", 10.0f);
    test::setParameter (processor, "cp_release", 100.0f);
    prepareForTheHistory (processor);

    std::vector<MeterFrame> frames;
    const auto play = [&] (float peak, int samples)
    {
        const auto tone = test::sine (peak, 1000.0, 48000.0, samples);
        test::processInBlocks (processor, { tone, tone }, 480);

        MeterFrame chunk[64];
        for (int n; (n = processor.meterFrames.pop (chunk, 64)) > 0;)
            frames.insert (frames.end(), chunk, chunk + n);
    };

    play (0.01f, 48000);        // 1 s at -40 dBFS
    play (0.316228f, 72000);    // 1.5 s at -10 dBFS
    play (0.01f, 72000);        // 1.5 s at -40 dBFS

    qrwui::LevelHistory history;
    history.setBounds (0, 0, 626, 208);
    history.setTimeSpan (6.0, processor.meterFrames.getFramesPerSecond());
    history.setThreshold (-30.0f);

    std::vector<qrwui::LevelHistory::Frame> fed;
    for (const auto& frame : frames)
        fed.push_back ({ frame.inputDb, frame.outputDb, frame.gainReductionDb });

    history.push (fed.data(), (int) fed.size());
    const auto image = history.createComponentSnapshot (history.getLocalBounds(), true, 1.0f);
    const auto plot = history.getPlotArea();

    // The amber trace's centre in a column.
    const auto traceAt = [&] (int x) { return curveCentreInColumn (image, x, plot.toFloat()); };

    const auto deepest = std::min_element (frames.begin(), frames.end(),
                                           [] (const auto& a, const auto& b) { return a.gainReductionDb < b.gainReductionDb; })->gainReductionDb;
    ASSERT_NEAR (deepest, -15.0f, 0.5f);
    EXPECT_FLOAT_EQ (history.getDeepestGainReductionDb(), deepest);

    // Late in the loud part the trace lies at the depth the processor reported; before it, at 0.
    const auto framesAgo = [&] (size_t index) { return (double) (frames.size() - 1 - index); };
    const auto loud = (size_t) ((double) frames.size() * 0.55);
    const auto quiet = (size_t) ((double) frames.size() * 0.15);
    EXPECT_NEAR (traceAt ((int) history.xForFramesAgo (framesAgo (loud))), history.yForDb (frames[loud].gainReductionDb), 2.0f);
    EXPECT_NEAR (traceAt ((int) history.xForFramesAgo (framesAgo (quiet))), history.yForDb (0.0f), 2.0f);

    // The step shows where it happened: the first column past half the depth is the frame's.
    const auto firstDeep = (size_t) std::distance (frames.begin(), std::find_if (frames.begin(), frames.end(),
                                                   [] (const auto& f) { return f.gainReductionDb < -7.5f; }));
    int firstDeepColumn = -1;

    for (auto x = plot.getX(); x < plot.getRight() && firstDeepColumn < 0; ++x)
        if (const auto y = traceAt (x); ! std::isnan (y) && y > history.yForDb (-7.5f))
            firstDeepColumn = x;

    EXPECT_NEAR ((float) firstDeepColumn, history.xForFramesAgo (framesAgo (firstDeep)), 2.0f);

    // The threshold line lies on the threshold: in the empty start of the history it is all there is.
    std::vector<int> lineRows;

    for (auto y = plot.getY(); y < plot.getBottom(); ++y)
        for (auto x = plot.getX(); x < plot.getX() + 100; ++x)
            if (image.getPixelAt (x, y).getBrightness() > 0.22f) // brighter than the grid
            {
                lineRows.push_back (y);
                break;
            }

    ASSERT_FALSE (lineRows.empty());

    for (const auto y : lineRows)
        EXPECT_NEAR ((float) y + 0.5f, history.yForDb (-30.0f), 1.5f);
}

/** The centre of the pixels of `colour`'s hue (amber or red) in column x, or NaN. */
float lineCentreInColumn (const juce::Image& image, int x, juce::Rectangle<int> plot, juce::Colour colour)
{
    double weighted = 0.0, total = 0.0;
    const auto greenPerRed = colour.getFloatGreen() / colour.getFloatRed();

    for (auto y = plot.getY(); y < plot.getBottom(); ++y)
    {
        const auto pixel = image.getPixelAt (x, y);
        const auto red = pixel.getFloatRed();

        if (red > 0.3f && pixel.getFloatBlue() < 0.5f * red && std::abs (pixel.getFloatGreen() / red - greenPerRed) < 0.12f)
        {
            weighted += ((double) y + 0.5) * red;
            total += red;
        }
    }

    return total > 0.0 ? (float) (weighted / total) : std::numeric_limits<float>::quiet_NaN();
}

TEST (LevelHistoryDrawing, ChannelsWithGainsOfTheirOwnHaveALineEach)
{
    // Unlinked, a tone loud on the left and quiet on the right: the left is reduced by about
    // 15 dB, the right not at all, and each has its line; linked again, one line.
    const auto framesFor = [] (std::initializer_list<std::pair<const char*, float>> settings, float leftPeak, float rightPeak)
    {
        Processor processor;
        for (const auto& [id, value] : settings)
            test::setParameter (processor, id, value);
        prepareForTheHistory (processor);

        test::processInBlocks (processor, { test::sine (leftPeak, 1000.0, 48000.0, 96000), test::sine (rightPeak, 1000.0, 48000.0, 96000) }, 480);
        std::vector<MeterFrame> frames (256);
        frames.resize ((size_t) processor.meterFrames.pop (frames.data(), (int) frames.size()));
        return frames;
    };

    const auto apart = framesFor ({ { "cp_link", 0.0f } }, 0.316228f, 0.01f);
    const auto midSide = framesFor ({ { "cp_link", 0.0f }, { "cp_channels", 1.0f } }, 0.316228f, 0.316228f);
    const auto linked = framesFor ({}, 0.316228f, 0.01f);
    ASSERT_FALSE (apart.empty() || midSide.empty() || linked.empty());

    EXPECT_EQ (apart.back().channels, DetectorChannels::leftRight);
    EXPECT_NEAR (apart.back().channelReductionDb[0], -15.0f, 0.5f);
    EXPECT_GT (apart.back().channelReductionDb[1], -0.1f);
    EXPECT_EQ (apart.back().gainReductionDb, apart.back().channelReductionDb[0]) << "the needle shows the deeper one";
    EXPECT_EQ (midSide.back().channels, DetectorChannels::midSide);
    EXPECT_NEAR (midSide.back().channelReductionDb[0], -15.0f, 0.5f) << "a centred tone is all mid";
    EXPECT_GT (midSide.back().channelReductionDb[1], -0.1f);
    EXPECT_EQ (linked.back().channels, DetectorChannels::linked);

    qrwui::LevelHistory history;
    history.setBounds (0, 0, 626, 208);
    history.setTimeSpan (6.0, 200.0);

    std::vector<qrwui::LevelHistory::Frame> fed;
    for (const auto* frames : { &apart, &linked })
        for (const auto& f : *frames)
            fed.push_back ({ f.inputDb, f.outputDb, f.gainReductionDb, { f.channelReductionDb[0], f.channelReductionDb[1] },
                             f.channels != DetectorChannels::linked });

    history.push (fed.data(), (int) fed.size());
    const auto image = history.createComponentSnapshot (history.getLocalBounds(), true, 1.0f);
    const auto plot = history.getPlotArea();
    const auto amber = qrwui::LevelHistory::gainReductionColour(), red = qrwui::LevelHistory::secondReductionColour();

    const auto apartColumn = (int) history.xForFramesAgo ((double) linked.size() + 20.0);
    EXPECT_NEAR (lineCentreInColumn (image, apartColumn, plot, amber), history.yForDb (apart.back().channelReductionDb[0]), 2.0f);
    EXPECT_NEAR (lineCentreInColumn (image, apartColumn, plot, red), history.yForDb (0.0f), 2.0f);

    const auto linkedColumn = (int) history.xForFramesAgo (20.0);
    EXPECT_NEAR (lineCentreInColumn (image, linkedColumn, plot, amber), history.yForDb (linked.back().gainReductionDb), 2.0f);
    EXPECT_TRUE (std::isnan (lineCentreInColumn (image, linkedColumn, plot, red)));
}

/** The frames the processor publishes for `seconds` of a -10 dBFS tone, well over a -30 dB
    threshold at 4:1: a steady reduction of about 15 dB. */
const std::vector<MeterFrame>& steadyReductionFrames()
{
    static const auto frames = []
    {
        Processor processor;
        prepareForTheHistory (processor);

        std::vector<MeterFrame> published;
        const auto tone = test::sine (0.316228f, 1000.0, 48000.0, 48000);

        for (int second = 0; second < 14; ++second)
        {
            test::processInBlocks (processor, { tone, tone }, 480);

            MeterFrame chunk[64];
            for (int n; (n = processor.meterFrames.pop (chunk, 64)) > 0;)
                published.insert (published.end(), chunk, chunk + n);
        }

        return published;
    }();

    return frames;
}

struct SpanAndScale
{
    double seconds;
    float scale;
};

std::ostream& operator<< (std::ostream& os, const SpanAndScale& c) { return os << c.seconds << " s at " << c.scale * 100.0f << " %"; }

/** Every column of the history's plot shows a reduction of `reportedDb` and some input. */
void expectEveryColumnToShow (qrwui::LevelHistory& history, float reportedDb)
{
    const auto image = history.createComponentSnapshot (history.getLocalBounds(), true, 1.0f);
    const auto plot = history.getPlotArea();
    const auto inputRow = plot.getBottom() - 2;
    const auto background = image.getPixelAt (plot.getX(), plot.getY() + 1);

    for (auto x = plot.getX(); x < plot.getRight(); ++x)
    {
        ASSERT_NEAR (curveCentreInColumn (image, x, plot.toFloat()), history.yForDb (reportedDb), 1.5f) << "column " << x;
        ASSERT_NE (image.getPixelAt (x, inputRow), background) << "no input in column " << x;
    }
}

/** The steady frames as the history takes them. */
std::vector<qrwui::LevelHistory::Frame> steadyHistoryFrames()
{
    std::vector<qrwui::LevelHistory::Frame> fed;
    for (const auto& frame : steadyReductionFrames())
        fed.push_back ({ frame.inputDb, frame.outputDb, frame.gainReductionDb });
    return fed;
}

class LevelHistoryColumns : public testing::TestWithParam<SpanAndScale> {};

TEST_P (LevelHistoryColumns, AreEachDrawnFromTheFramesThatReachIntoThem)
{
    // Whether a column takes several frames or a frame several columns, every column shows the
    // input and the reduction the processor reported: no gap, no spike.
    const auto [seconds, scale] = GetParam();

    juce::Component window;
    qrwui::setDesignScale (window, scale);
    qrwui::LevelHistory history;
    window.addAndMakeVisible (history);
    history.setBounds (0, 0, juce::roundToInt (626.0f * scale), juce::roundToInt (208.0f * scale));
    history.setTimeSpan (seconds, 48000.0 / 240.0);

    // The last `seconds` of them fill the plot; a second of settling before them is left out.
    const auto fed = steadyHistoryFrames();
    ASSERT_GT ((double) fed.size(), (seconds + 1.0) * 200.0);
    history.push (fed.data(), (int) fed.size());

    const auto reported = fed.back().gainReductionDb;
    ASSERT_NEAR (reported, -15.0f, 0.5f);
    expectEveryColumnToShow (history, reported);
}

TEST (LevelHistoryDrawing, KeepsWhatItShowsWhenTheWindowIsResized)
{
    // Drawn at 100 %, then shown at 150 % and at 75 %: the same frames, drawn again at each size.
    juce::Component window;
    qrwui::LevelHistory history;
    window.addAndMakeVisible (history);
    history.setBounds (0, 0, 626, 208);
    history.setTimeSpan (6.0, 200.0);

    const auto fed = steadyHistoryFrames();
    history.push (fed.data(), (int) fed.size());
    const auto deepest = history.getDeepestGainReductionDb();

    for (const auto scale : { 1.5f, 0.75f })
    {
        SCOPED_TRACE (scale);
        qrwui::setDesignScale (window, scale);
        history.setBounds (0, 0, juce::roundToInt (626.0f * scale), juce::roundToInt (208.0f * scale));
        EXPECT_FLOAT_EQ (history.getDeepestGainReductionDb(), deepest);
        expectEveryColumnToShow (history, fed.back().gainReductionDb);
    }
}

INSTANTIATE_TEST_SUITE_P (EverySpanAndScale, LevelHistoryColumns, testing::Values (
    SpanAndScale { 3.0, 0.75f }, SpanAndScale { 3.0, 1.0f }, SpanAndScale { 3.0, 1.5f }, SpanAndScale { 3.0, 2.0f },
    SpanAndScale { 6.0, 0.75f }, SpanAndScale { 6.0, 1.0f }, SpanAndScale { 6.0, 1.5f }, SpanAndScale { 6.0, 2.0f },
    SpanAndScale { 12.0, 0.75f }, SpanAndScale { 12.0, 1.0f }, SpanAndScale { 12.0, 1.5f }, SpanAndScale { 12.0, 2.0f }));

/** The runs of pixels in column x of `image`, from `top` to `bottom`, that are not `background`:
    each run's length, and whether its pixels are all of one colour. */
std::vector<std::pair<int, bool>> linesInColumn (const juce::Image& image, int x, int top, int bottom, juce::Colour background)
{
    std::vector<std::pair<int, bool>> runs;

    for (auto y = top; y < bottom; ++y)
    {
        const auto pixel = image.getPixelAt (x, y);

        if (pixel == background)
            continue;

        if (y == top || image.getPixelAt (x, y - 1) == background)
            runs.push_back ({ 0, true });

        ++runs.back().first;
        runs.back().second = runs.back().second && pixel == image.getPixelAt (x, y - runs.back().first + 1);
    }

    return runs;
}

TEST (GraphDrawing, IsDrawnAtTheDisplaysPixelScale)
{
    // Shown on a display with twice the pixels: each widget's one-pixel grid lines are two whole
    // rows of one colour, as if painted directly, not one row smeared over three.
    constexpr auto pixelScale = 2.0f;
    const juce::Colour background { 0xff15181a };

    qrwui::LevelHistory history;
    history.setBounds (0, 0, 626, 208);
    history.setThreshold (qrwui::LevelHistory::minDb); // its line along the bottom, out of the way
    const auto historyImage = history.createComponentSnapshot (history.getLocalBounds(), true, pixelScale);
    const auto plot = history.getPlotArea() * pixelScale;
    const auto historyLines = linesInColumn (historyImage, plot.getCentreX(), plot.getY() + 4, plot.getBottom() - 4, background);

    ASSERT_EQ (historyLines.size(), 4u) << "the grid at -12, -24, -36 and -48 dB";

    for (const auto& [rows, oneColour] : historyLines)
    {
        EXPECT_EQ (rows, 2);
        EXPECT_TRUE (oneColour);
    }

    qrwui::TransferCurve curve;
    curve.setBounds (0, 0, 208, 200);
    const auto curveImage = curve.createComponentSnapshot (curve.getLocalBounds(), true, pixelScale);
    const auto curvePlot = (curve.getPlotArea() * pixelScale).toNearestIntEdges();
    // Near the right edge, below where the unity line leaves the plot at the top.
    const auto curveLines = linesInColumn (curveImage, curvePlot.getRight() - 3, curvePlot.getY() + 12, curvePlot.getBottom() - 4, background);

    ASSERT_EQ (curveLines.size(), 4u) << "the grid at -12, -24, -36 and -48 dB";

    for (const auto& [rows, oneColour] : curveLines)
    {
        EXPECT_EQ (rows, 2);
        EXPECT_TRUE (oneColour);
    }
}

TEST (LevelHistoryDrawing, TheThresholdLineDragsAsOneGestureCoarseOrFine)
{
    struct Case
    {
        const char* what;
        float grabOffset;          ///< from the line, in pixels
        float dragPixels;          ///< upwards
        juce::ModifierKeys mods;
        bool grabs;
        float movedDb;             ///< in units of the plot's dB per pixel
    };

    for (const auto& c : { Case { "on the line, up", 0.0f, 10.0f, {}, true, 10.0f },
                           Case { "just off the line, down", 5.0f, -20.0f, {}, true, -20.0f },
                           Case { "with Shift: ten times finer", -3.0f, 10.0f, juce::ModifierKeys::shiftModifier, true, 1.0f },
                           Case { "with Ctrl: as fine", 2.0f, 30.0f, juce::ModifierKeys::ctrlModifier, true, 3.0f },
                           Case { "away from the line", 20.0f, 10.0f, {}, false, 0.0f } })
    {
        SCOPED_TRACE (c.what);
        qrwui::LevelHistory history;
        history.setBounds (0, 0, 626, 208);
        history.setThreshold (-30.0f);

        int started = 0, ended = 0;
        std::vector<float> dragged;
        history.onThresholdDragStarted = [&] { ++started; };
        history.onThresholdDragged = [&] (float db) { dragged.push_back (db); };
        history.onThresholdDragEnded = [&] { ++ended; };

        const juce::Point<float> grab { 300.0f, history.yForDb (-30.0f) + c.grabOffset };
        const auto down = qrwui::test::mouseEventAt (history, grab, c.mods);
        history.mouseDown (down);
        history.mouseDrag (down.withNewPosition (grab.translated (0.0f, -c.dragPixels * 0.5f)));
        history.mouseDrag (down.withNewPosition (grab.translated (0.0f, -c.dragPixels)));
        history.mouseUp (down.withNewPosition (grab.translated (0.0f, -c.dragPixels)));

        EXPECT_EQ (started, c.grabs ? 1 : 0);
        EXPECT_EQ (ended, started) << "one gesture, begun and ended";

        if (c.grabs)
        {
            ASSERT_EQ (dragged.size(), 2u);
            const auto dbPerPixel = 60.0f / (float) history.getPlotArea().getHeight();
            EXPECT_NEAR (dragged.back(), -30.0f + c.movedDb * dbPerPixel, 1.0e-4f);
        }
        else
        {
            EXPECT_TRUE (dragged.empty());
        }
    }
}

} // namespace
} // namespace cp
