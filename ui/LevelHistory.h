#pragma once

#include "ui/AccessibleReading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace qrwui
{

/** The last few seconds of level, scrolling right to left: the input as a dim filled area, the
    output as a line, and the gain reduction as an amber line hanging from the top, all on one dB
    scale (0 dB at the top, -60 dB at the bottom) with a few labelled grid lines, and the
    threshold as a horizontal line that can be dragged. Where the two channels were given
    different gains, each has a reduction line of its own, the first amber and the second red,
    named in a legend (setChannelNames).

    It is fed plain numbers, a frame for every few milliseconds of audio (push). What is drawn is
    kept in an image of the plot at the display's pixel scale, used as a ring of columns: a push
    draws only the columns the new frames fill, over the oldest ones, and nothing already drawn is
    moved or drawn again. The frames the span holds are kept too, so that a resized history, or
    one shown at another pixel scale, draws them again instead of starting empty.

    The threshold's line is an element of its own for assistive technology ("Threshold line"),
    whose value sets the threshold as a drag of the line does. */
class LevelHistory : public juce::Component
{
public:
    static constexpr float minDb = -60.0f;
    static constexpr float maxDb = 0.0f;
    static constexpr float gridStepDb = 12.0f; // between the grid's lines

    struct Frame
    {
        float inputDb = -120.0f;
        float outputDb = -120.0f;
        float gainReductionDb = 0.0f;              ///< the deeper of the channels'
        float channelReductionDb[2] { 0.0f, 0.0f }; ///< each channel's, when they are apart
        bool channelsApart = false;                 ///< the channels had gains of their own
    };

    LevelHistory();

    /** How long the history is, and how many frames make a second of it. Clears it. Allocates
        room for the frames of the span. */
    void setTimeSpan (double seconds, double framesPerSecond);
    double getSeconds() const noexcept { return seconds; }
    double getFramesPerSecond() const noexcept { return framesPerSecond; }

    /** Adds frames, oldest first; the history moves left by the columns they fill. */
    void push (const Frame* frames, int numFrames);

    /** The deepest gain reduction in the history (0 or negative). */
    float getDeepestGainReductionDb() const noexcept;

    /** The names of the two channels' reduction lines in the legend ("L" and "R", "M" and "S"),
        or empty strings for no legend. */
    void setChannelNames (const juce::String& first, const juce::String& second);

    /** Where the threshold line is drawn. */
    void setThreshold (float thresholdDb);

    /** The line is dragged: the start and end of the drag, and each new threshold in between.
        A drag with Shift (or Ctrl/Cmd) moves it ten times finer. */
    std::function<void()> onThresholdDragStarted;
    std::function<void (float thresholdDb)> onThresholdDragged;
    std::function<void()> onThresholdDragEnded;

    /** With the keyboard focus, the arrows move the threshold by `fineDb` (with Shift by
        `finerDb`) and Page Up and Down by `coarseDb`, each press one gesture, as on the knob. */
    float fineDb = 1.0f;
    float finerDb = 0.1f;
    float coarseDb = 6.0f;

    /** How far the line goes: the threshold's range. */
    juce::Range<float> thresholdRangeDb { minDb, maxDb };

    bool keyPressed (const juce::KeyPress& key) override;

    /** What assistive technology reads: the deepest gain reduction in the history ("Gain
        reduction, most in the last 6 s: 7.5 dB"). The owner updates it with the other meters. */
    AccessibleReading reading;

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** The y, in the component, of a level in dB. */
    float yForDb (float db) const noexcept;

    /** The x, in the component, of the middle of the column `framesAgo` frames before the newest. */
    float xForFramesAgo (double framesAgo) const noexcept;

    /** The plot's area: the component less room for the labels on the left. */
    juce::Rectangle<int> getPlotArea() const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    juce::MouseCursor getMouseCursor() override;

    static juce::Colour gainReductionColour();
    static juce::Colour secondReductionColour();

private:
    /** Draws one column of the history image at its right edge. */
    void drawColumn (const Frame& column);

    /** Turns frames into columns, as many as they fill. */
    void draw (const Frame* frames, int numFrames);

    /** Paints one column of the history image with the background and the grid. */
    void clearColumn (int x);
    void clearHistory();

    /** A new image of the plot at the pixel scale, with the kept frames drawn into it. */
    void drawKeptFrames();

    /** The y, in the image, of a level in dB. */
    float imageYForDb (float db) const noexcept;

    /** The threshold's line, for assistive technology: a slider over the line that sets the
        threshold. Paints nothing and takes no clicks. */
    struct ThresholdLine : juce::Component
    {
        explicit ThresholdLine (LevelHistory& owner);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        LevelHistory& history;
    };

    void setThresholdFromAssistiveTechnology (float newThresholdDb);
    void placeThresholdLine();

    ThresholdLine thresholdLine { *this };
    juce::Image image;
    float pixelScale = 1.0f; // the image's pixels per unit of the component
    int nextColumn = 0; // the ring's column that the next frame's column replaces
    std::vector<float> columnGainReduction; // per column of the image ring: for the deepest reduction
    std::vector<Frame> kept;    // a ring of the span's latest frames
    size_t keptNext = 0;        // where the next frame goes in it
    size_t keptCount = 0;
    double seconds = 6.0;
    double framesPerSecond = 200.0;
    double framesPerColumn = 1.0;
    double framesInColumn = 0.0;
    Frame pending;
    Frame previous;
    juce::String channelNames[2];
    float thresholdDb = -18.0f;
    bool dragging = false;
    float dragStartDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelHistory)
};

} // namespace qrwui
