// The graph view's parts, drawn on their own: the static curve against the audio path's gain
// computer.

#include "dsp/Compressor.h"
#include "plugin/Processor.h"
#include "TestSignals.h"
#include "ui/TransferCurve.h"

#include <gtest/gtest.h>

#include <cmath>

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

} // namespace
} // namespace cp
