#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** The compressor's static curve: output level against input level, both from -60 to 0 dB, with
    a dim 1:1 line, a grid every 12 dB, the threshold marked on the input axis and a dot where the
    detector's present level sits on the curve.

    It knows no formula: its owner hands it the curve as a function (the audio path's own gain
    computer with the settings of the moment) and calls refresh() when the settings change, and
    setDetectorLevel() as the signal moves. */
class TransferCurve : public juce::Component
{
public:
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;
    static constexpr float gridStepDb = 12.0f; // between the grid's lines

    TransferCurve();

    /** The output level in dB for an input level in dB. */
    std::function<float (float inputDb)> outputForInput;

    /** Where the threshold is marked; outside the range, nowhere. */
    void setThreshold (float thresholdDb);

    /** The detector's present level in dB; below the range there is no dot. */
    void setDetectorLevel (float levelDb);

    /** The curve or its settings have changed: draws it again. */
    void refresh();

    /** Where a level pair lies in the component, in pixels (the plot's area, inside a margin). */
    juce::Point<float> positionFor (float inputDb, float outputDb) const noexcept;

    /** The plot's area: the component less room for the axis labels. */
    juce::Rectangle<float> getPlotArea() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The colour the curve is drawn in, for finding it again in a rendered image. */
    static juce::Colour curveColour();

private:
    /** Where the dot is drawn; empty when there is none. */
    juce::Rectangle<float> getDotBounds() const;

    /** The grid, the lines and the curve, without the dot. */
    void paintCurve (juce::Graphics& g) const;

    juce::Image cached; // what paintCurve draws at the pixel scale, kept until the size, the scale or the curve changes
    float thresholdDb = minDb - 1.0f;
    float detectorDb = minDb - 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransferCurve)
};

} // namespace qrwui
