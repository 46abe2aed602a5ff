#include "editor/GraphDrawer.h"

#include "editor/Controls.h"
#include "ui/PanelPainters.h"

#include <utility>

namespace cp
{

GraphDrawer::GraphDrawer (MeterFrameQueue& meterFrames, juce::AudioProcessorValueTreeState& parameters,
                          std::function<float (float)> staticCurve)
    : frames (meterFrames),
      threshold (*parameters.getParameter (ParameterIds::threshold)),
      thresholdValue (*parameters.getRawParameterValue (ParameterIds::threshold))
{
    history.setTitle ("Level history");
    curve.setTitle ("Static curve");
    history.setTimeSpan (6.0, frames.getFramesPerSecond());
    curve.outputForInput = std::move (staticCurve);

    for (size_t i = 0; i < spanButtons.size(); ++i)
    {
        auto& button = spanButtons[i];
        const auto seconds = historySpans[i];
        button.setButtonText (juce::String (juce::roundToInt (seconds)) + " S");
        button.setTitle ("History of " + juce::String (juce::roundToInt (seconds)) + " seconds");
        button.setClickingTogglesState (true);
        button.setRadioGroupId (1);
        button.setToggleState (seconds == history.getSeconds(), juce::dontSendNotification);
        // A click reaches the button it turns off too.
        button.onClick = [this, i]
        {
            if (spanButtons[i].getToggleState())
                showSpan (i);
        };
    }

    // The threshold line works the threshold as the knob does: one gesture per drag.
    history.onThresholdDragStarted = [this] { threshold.beginChangeGesture(); };
    history.onThresholdDragged = [this] (float db) { threshold.setValueNotifyingHost (threshold.convertTo0to1 (db)); };
    history.onThresholdDragEnded = [this] { threshold.endChangeGesture(); };

    // The keys that move the threshold knob move the line.
    const auto& thresholdKeys = Controls::forParameter (ParameterIds::threshold).keySteps;
    history.fineDb = (float) thresholdKeys.fine;
    history.finerDb = (float) thresholdKeys.finer;
    history.coarseDb = (float) thresholdKeys.coarse;
    history.thresholdRangeDb = threshold.getNormalisableRange().getRange();

    addAndMakeVisible (history);
    addAndMakeVisible (curve);

    for (auto& button : spanButtons)
        addAndMakeVisible (button);

    setVisible (false);
}

GraphDrawer::~GraphDrawer()
{
    frames.setListening (false);
}

void GraphDrawer::setOpen (bool shouldBeOpen)
{
    open = shouldBeOpen;
    frames.setListening (open);
    setVisible (open);

    // The history starts from fresh frames, at the rate the processor is prepared at now.
    history.setTimeSpan (history.getSeconds(), frames.getFramesPerSecond());
}

void GraphDrawer::showSpan (size_t index)
{
    spanButtons[index].setToggleState (true, juce::dontSendNotification);

    if (const auto seconds = historySpans[index]; history.getSeconds() != seconds)
        history.setTimeSpan (seconds, frames.getFramesPerSecond());
}

void GraphDrawer::layOut (juce::Rectangle<int> area)
{
    auto inside = area.reduced (12, 10);
    auto curveColumn = inside.removeFromRight (inside.getHeight());
    inside.removeFromRight (12);
    placeChild (history, inside);

    // The history's length, under the curve.
    auto spans = curveColumn.removeFromBottom (24);
    curveColumn.removeFromBottom (6);
    placeChild (curve, curveColumn);

    const auto spanWidth = spans.getWidth() / (int) spanButtons.size();

    for (auto& button : spanButtons)
        placeChild (button, spans.removeFromLeft (spanWidth).reduced (2, 0));
}

void GraphDrawer::paintArtwork (juce::Graphics& g)
{
    qrwui::drawPanelFrame (g, getDesignArea().withZeroOrigin());
}

namespace
{
/** What the history's legend calls the channels with gains of their own. */
std::pair<const char*, const char*> channelNamesOf (DetectorChannels channels) noexcept
{
    switch (channels)
    {
        case DetectorChannels::leftRight: return { "L", "R" };
        case DetectorChannels::midSide: return { "M", "S" };
        case DetectorChannels::linked: break;
    }

    return { "", "" };
}
} // namespace

void GraphDrawer::tick (int elapsedMs)
{
    if (! open)
        return;

    std::array<MeterFrame, 64> drained;
    std::array<qrwui::LevelHistory::Frame, 64> fed;

    // The host prepared the processor at another rate: the frames now cover other lengths.
    if (const auto framesPerSecond = frames.getFramesPerSecond(); framesPerSecond != history.getFramesPerSecond())
        history.setTimeSpan (history.getSeconds(), framesPerSecond);

    for (int n; (n = frames.pop (drained.data(), (int) drained.size())) > 0;)
    {
        for (int i = 0; i < n; ++i)
        {
            const auto& frame = drained[(size_t) i];
            fed[(size_t) i] = { frame.inputDb, frame.outputDb, frame.gainReductionDb,
                                { frame.channelReductionDb[0], frame.channelReductionDb[1] },
                                frame.channels != DetectorChannels::linked };
        }

        history.push (fed.data(), n);

        // The legend names the channels the newest frame had apart.
        const auto& newest = drained[(size_t) n - 1];
        curve.setDetectorLevel (newest.detectorDb);
        const auto [first, second] = channelNamesOf (newest.channels);
        history.setChannelNames (first, second);
    }

    const auto thresholdDb = thresholdValue.load();
    history.setThreshold (thresholdDb);
    curve.setThreshold (thresholdDb);

    // What the history tells assistive technology, a few times a second.
    msSinceReading += elapsedMs;

    if (msSinceReading >= readingIntervalMs)
    {
        msSinceReading = 0;
        history.reading.update (history.getDeepestGainReductionDb());
    }
}

} // namespace cp
