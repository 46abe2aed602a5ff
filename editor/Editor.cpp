#include "editor/Editor.h"

#include "BinaryData.h"
#include "editor/EditorScale.h"
#include "state/FactoryPresets.h"
#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

#include <algorithm>
#include <cmath>

namespace cp
{

namespace
{
    using qrwui::Palette::accent;
    using qrwui::Palette::pointer;

    const juce::String footerText { "Need EQ, multiband and a limiter too?  QRW Finisher  >" };
    const juce::String hintText { "Lower the threshold until the needle\nmoves 2-6 dB on the loud parts." };

    const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");

    void drawEngravedLine (juce::Graphics& g, juce::Line<float> line, juce::Point<float> highlightOffset, float highlightAlpha)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.drawLine (line, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (highlightAlpha));
        g.drawLine ({ line.getStart() + highlightOffset, line.getEnd() + highlightOffset }, 1.0f);
    }

    void drawPanel (juce::Graphics& g, juce::Rectangle<int> panel)
    {
        constexpr auto cornerSize = 8.0f;
        const auto area = panel.toFloat();

        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillRoundedRectangle (area, cornerSize);

        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.drawRoundedRectangle (area.getX() + 0.5f, area.getY() + 0.5f,
                                std::max (0.0f, area.getWidth() - 1.0f), std::max (0.0f, area.getHeight() - 1.0f),
                                cornerSize, 1.0f);
    }
} // namespace

Editor::Editor (EditableProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      qrwui::StaticLayer (static_cast<juce::Component&> (*this)),
      processorRef (owner),
      threshold (*owner.apvts.getParameter (ParameterIds::threshold)),
      thresholdValue (*owner.apvts.getRawParameterValue (ParameterIds::threshold)),
      grMeter ("GAIN REDUCTION", -20.0f, 0.0f, { -20.0f, -15.0f, -10.0f, -6.0f, -3.0f, 0.0f }, true),
      footerLink (footerText, getFooterUrl()),
      grip (*this, getConstrainer())
{
    // The panel artwork covers every pixel, so nothing behind the editor is ever painted, and the
    // meters and knobs can show it behind them from the static layer.
    setOpaque (true);
    setLookAndFeel (&look);

    logo = juce::Drawable::createFromImageData (BinaryData::qrwlogo_svg, BinaryData::qrwlogo_svgSize);

    presetDisplay.presetName = processorRef.getCurrentPresetName();
    presetDisplay.onStep = [this] (int direction) { presetMenu.stepPreset (direction); };
    presetDisplay.onClick = [this] { presetMenu.showPresetMenu(); };

    for (auto slot : { EditableProcessor::Slot::a, EditableProcessor::Slot::b })
        getSlotButton (slot).onClick = [this, slot] { processorRef.selectSlot (slot); };

    copySlotButton.onClick = [this] { processorRef.copyActiveSlotToOther(); };

    presetMenuAnchor.setInterceptsMouseClicks (false, false);

    // The graph: its switch, the history of the last seconds and the static curve.
    graphButton.setClickingTogglesState (true);
    graphButton.setTitle ("Graph");
    graphButton.onClick = [this] { setGraphOpen (graphButton.getToggleState()); };
    history.setTitle ("Level history");
    curve.setTitle ("Static curve");
    history.setTimeSpan (6.0, processorRef.meterFrames.getFramesPerSecond());

    for (size_t i = 0; i < spanButtons.size(); ++i)
    {
        auto& button = spanButtons[i];
        const auto seconds = historySpans[i];
        button.setButtonText (juce::String (juce::roundToInt (seconds)) + " S");
        button.setTitle ("History of " + juce::String (juce::roundToInt (seconds)) + " seconds");
        button.setClickingTogglesState (true);
        button.setRadioGroupId (1);
        button.setToggleState (seconds == history.getSeconds(), juce::dontSendNotification);
        button.onClick = [this, seconds]
        {
            if (history.getSeconds() != seconds)
                history.setTimeSpan (seconds, processorRef.meterFrames.getFramesPerSecond());
        };
    }
    curve.outputForInput = [this] (float inputDb) { return processorRef.staticCurveOutputDb (inputDb); };

    // The threshold line works the threshold as the knob does: one gesture per drag.
    history.onThresholdDragStarted = [this] { threshold.beginChangeGesture(); };
    history.onThresholdDragged = [this] (float db) { threshold.setValueNotifyingHost (threshold.convertTo0to1 (db)); };
    history.onThresholdDragEnded = [this] { threshold.endChangeGesture(); };

    // The keys that move the threshold knob move the line.
    const auto& thresholdKeys = Controls::forParameter (ParameterIds::threshold).keySteps;
    history.fineDb = (float) thresholdKeys.fine;
    history.finerDb = (float) thresholdKeys.finer;
    history.coarseDb = (float) thresholdKeys.coarse;

    inMeter.caption = "IN";
    outMeter.caption = "OUT";

    setTitle (JucePlugin_Name);
    setDescription (hintText.replace ("\n", " "));
    grMeter.setTitle ("Gain reduction");
    inMeter.setTitle ("Input level");
    outMeter.setTitle ("Output level");
    grMeter.reading.update (0.0f);
    inMeter.reading.update (-120.0f);
    outMeter.reading.update (-120.0f);

    // The knobs and switches, each as the control table describes it.
    for (size_t i = 0; i < Controls::table.size(); ++i)
    {
        const auto& row = Controls::table[i];

        if (row.isKnob())
        {
            knobs[i] = std::make_unique<qrwui::Knob> (owner.apvts, row.parameterId, row.caption, row.highlighted ? accent : pointer);
            knobs[i]->slider.setTitle (row.title);
            knobs[i]->slider.keySteps = row.keySteps;
        }
        else
        {
            switches[i] = std::make_unique<qrwui::Switch> (owner.apvts, row.parameterId,
                                                           juce::StringArray::fromTokens (row.labels, "|", {}), row.caption);
            switches[i]->setTitle (row.title);

            if (row.highlighted)
                switches[i]->setLitColour (qrwui::Palette::red);
        }
    }

    slotAButton.setTitle ("Settings A");
    slotBButton.setTitle ("Settings B");

    // The link, the grip and the menu's anchor are not stops for the keyboard.
    for (auto* other : std::initializer_list<juce::Component*> { &footerLink, &grip, &presetMenuAnchor })
        other->setWantsKeyboardFocus (false);

    grip.setAccessible (false);
    presetMenuAnchor.setAccessible (false);

    for (auto* child : std::initializer_list<juce::Component*> { &presetDisplay, &grMeter, &inMeter, &outMeter })
        addAndMakeVisible (child);

    for (size_t i = 0; i < Controls::table.size(); ++i)
        addAndMakeVisible (controlAt (i));

    addAndMakeVisible (footerLink);

    // Over everything that may be added later.
    grip.setAlwaysOnTop (true);
    addAndMakeVisible (grip);

    for (auto* child : std::initializer_list<juce::Component*> { &slotAButton, &slotBButton, &copySlotButton, &presetMenuAnchor, &graphButton })
        addAndMakeVisible (child);

    addChildComponent (history);
    addChildComponent (curve);

    for (auto& button : spanButtons)
        addChildComponent (button);

    refreshSlotButtons();

    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    // The window's keyboard focus rests on the editor itself when the window gains it, so that
    // the first Tab enters the controls at the first one. A host that keeps the focus in its own
    // window sends the editor no keys and sees no difference.
    setWantsKeyboardFocus (true);

    for (auto* control : getFocusOrder())
    {
        control->setWantsKeyboardFocus (true);
        focusRings.watch (*control);
    }

    // Over everything, the grip too, while it is open; hidden until a preset command asks something.
    prompt.setAlwaysOnTop (true);
    addChildComponent (prompt);

    footerLink.setColour (juce::HyperlinkButton::textColourId, accent);

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        processorRef.apvts.state.addListener (this);
    }

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        graphOpen = EditorScale::readGraphOpen (processorRef.apvts.state);
    }

    // The switch, the drawer's parts, the frames and the host's and grip's limits follow it.
    showGraphState();
    setResizable (true, false);

    const auto size = EditorScale::sizeFor (keptScale(), graphOpen);
    setSize (size.x, size.y);
    keepsSize = true;

    startTimer (tickMs);
}

Editor::~Editor()
{
    cancelPendingUpdate();
    processorRef.meterFrames.setListening (false);

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        processorRef.apvts.state.removeListener (this);
    }

    setLookAndFeel (nullptr);
}

juce::URL Editor::getFooterUrl()
{
    return juce::URL (JucePlugin_ManufacturerWebsite).getChildURL ("plugins/qrw-finisher/");
}

//==============================================================================
void Editor::resized()
{
    // The layout is the 900 x 470 design; every child gets its design rectangle times the scale.
    const auto fit = EditorScale::fit (getWidth(), getHeight(), graphOpen);
    scale = (float) fit.scale;
    designSize = fit.designSize;
    qrwui::setDesignScale (*this, scale);

    const auto place = [this] (juce::Component& child, juce::Rectangle<int> designBounds)
    {
        child.setBounds (qrwui::scaleDesignRect (designBounds, scale));
    };

    const juce::Rectangle<int> plate { designSize.x - 330, 22, 300, 30 };
    place (presetDisplay, plate);

    // A, B and the copy between them, left of the name plate.
    auto slots = juce::Rectangle<int> (plate.getX() - 124, plate.getY() + 2, 116, 26);
    place (slotAButton, slots.removeFromLeft (28));
    place (slotBButton, slots.removeFromLeft (28).translated (4, 0));
    place (copySlotButton, slots.removeFromRight (50));

    // The anchor has the plate's design size and the editor's scale as its transform.
    presetMenuAnchor.setTransform ({});
    presetMenuAnchor.setBounds (plate);
    presetMenuAnchor.setTransform (juce::AffineTransform::scale (scale));

    // GRAPH, left of A and B.
    place (graphButton, { plate.getX() - 196, plate.getY() + 2, 64, 26 });

    // The panels keep their height; an open drawer lies below them, above the footer.
    const auto drawerHeight = graphOpen ? EditorScale::drawerHeight : 0;
    auto area = juce::Rectangle<int> (designSize.x, designSize.y - drawerHeight);
    area.removeFromTop (80);
    area.removeFromBottom (44);
    area.removeFromLeft (24);
    area.removeFromRight (24);

    drawerPanel = graphOpen ? juce::Rectangle<int> (24, area.getBottom() + 10, designSize.x - 48, drawerHeight - 12) : juce::Rectangle<int>();

    if (graphOpen)
    {
        auto inside = drawerPanel.reduced (12, 10);
        auto curveColumn = inside.removeFromRight (inside.getHeight());
        inside.removeFromRight (12);
        place (history, inside);

        // The history's length, under the curve.
        auto spans = curveColumn.removeFromBottom (24);
        curveColumn.removeFromBottom (6);
        place (curve, curveColumn);

        const auto spanWidth = spans.getWidth() / (int) spanButtons.size();

        for (auto& button : spanButtons)
            place (button, spans.removeFromLeft (spanWidth).reduced (2, 0));
    }

    meterPanel = area.removeFromLeft (330);
    area.removeFromLeft (16);
    controlPanel = area;

    auto m = meterPanel.reduced (14);
    auto top = m.removeFromTop (170);
    place (outMeter, top.removeFromRight (26));
    top.removeFromRight (6);
    place (inMeter, top.removeFromRight (26));
    top.removeFromRight (8);
    place (grMeter, top);

    m.removeFromTop (14);
    const auto colourRow = m.removeFromTop (46);
    m.removeFromTop (10);
    const auto makeupRow = m.removeFromTop (46);

    auto c = controlPanel.reduced (12, 10);
    const auto topRow = c.removeFromTop (c.getHeight() * 54 / 100);
    c.removeFromTop (14);
    const auto bottomRow = c;

    // Each row's controls in table order: switches spread from end to end, knobs in equal slots.
    const auto layRow = [&] (Controls::Row row, juce::Rectangle<int> rowArea, int knobMargin)
    {
        std::vector<size_t> members;
        int switchWidths = 0;

        for (size_t i = 0; i < Controls::table.size(); ++i)
            if (Controls::table[i].row == row)
            {
                members.push_back (i);
                switchWidths += Controls::table[i].designWidth;
            }

        const auto count = (int) members.size();
        const auto gap = count > 1 ? (rowArea.getWidth() - switchWidths) / (count - 1) : 0;
        const auto slotWidth = count > 0 ? rowArea.getWidth() / count : 0;

        for (size_t k = 0; k < members.size(); ++k)
        {
            const auto& control = Controls::table[members[k]];
            auto& component = controlAt (members[k]);

            if (control.isKnob())
                place (component, rowArea.removeFromLeft (slotWidth).reduced (knobMargin, 0));
            else if (k + 1 == members.size())
                place (component, rowArea.removeFromRight (control.designWidth));
            else
            {
                place (component, rowArea.removeFromLeft (control.designWidth));
                rowArea.removeFromLeft (gap);
            }
        }
    };

    layRow (Controls::Row::colour, colourRow, 0);
    layRow (Controls::Row::makeup, makeupRow, 0);
    layRow (Controls::Row::topKnobs, topRow, 4);
    layRow (Controls::Row::bottomKnobs, bottomRow, 8);

    place (footerLink, { designSize.x - 544, designSize.y - 38, 520, 24 });
    footerLink.setFont (qrwui::monospacedFont (11.0f * scale, juce::Font::bold), false, juce::Justification::centredRight);

    // In the window's very corner, whatever its shape.
    const auto gripSize = juce::roundToInt ((float) qrwui::CornerGrip::designSize * scale);
    grip.setBounds (getLocalBounds().removeFromBottom (gripSize).removeFromRight (gripSize));
    prompt.setBounds (getLocalBounds());

    if (keepsSize)
    {
        const juce::ScopedLock lock (processorRef.stateLock);
        EditorScale::write (processorRef.apvts.state, juce::jlimit (EditorScale::minimum, EditorScale::maximum, fit.scale));
    }
}

void Editor::updateConstrainer()
{
    // 75 % to 200 % of the design, in its aspect ratio, with the drawer or without it.
    const auto smallest = EditorScale::sizeFor (EditorScale::minimum, graphOpen);
    const auto largest = EditorScale::sizeFor (EditorScale::maximum, graphOpen);
    getConstrainer()->setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    getConstrainer()->setFixedAspectRatio ((double) EditorScale::designWidth / (double) EditorScale::designHeightWith (graphOpen));
}

void Editor::setGraphOpen (bool shouldBeOpen)
{
    if (shouldBeOpen == graphOpen)
        return;

    const auto keptScaleNow = keptScale();
    graphOpen = shouldBeOpen;

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        EditorScale::writeGraphOpen (processorRef.apvts.state, graphOpen);
    }

    history.setTimeSpan (history.getSeconds(), processorRef.meterFrames.getFramesPerSecond());
    showGraphState();

    // The window grows or shrinks by the drawer at the same scale; the host is asked for it.
    const auto size = EditorScale::sizeFor (keptScaleNow, graphOpen);
    setSize (size.x, size.y);
    resized();
    repaint();
}

void Editor::showGraphState()
{
    graphButton.setToggleState (graphOpen, juce::dontSendNotification);
    processorRef.meterFrames.setListening (graphOpen);
    history.setVisible (graphOpen);
    curve.setVisible (graphOpen);

    for (auto& button : spanButtons)
        button.setVisible (graphOpen);

    // The host and the grip resize the window through the constrainer.
    updateConstrainer();
}

void Editor::drainMeterFrames()
{
    std::array<MeterFrame, 64> frames;
    std::array<qrwui::LevelHistory::Frame, 64> fed;

    // The host prepared the processor at another rate: the frames now cover other lengths.
    if (const auto framesPerSecond = processorRef.meterFrames.getFramesPerSecond(); framesPerSecond != history.getFramesPerSecond())
        history.setTimeSpan (history.getSeconds(), framesPerSecond);

    for (int n; (n = processorRef.meterFrames.pop (frames.data(), (int) frames.size())) > 0;)
    {
        for (int i = 0; i < n; ++i)
            fed[(size_t) i] = { frames[(size_t) i].inputDb, frames[(size_t) i].outputDb, frames[(size_t) i].gainReductionDb };

        history.push (fed.data(), n);
        curve.setDetectorLevel (frames[(size_t) n - 1].detectorDb);
    }

    const auto thresholdDb = thresholdValue.load();
    history.setThreshold (thresholdDb);
    curve.setThreshold (thresholdDb);
}

double Editor::keptScale() const
{
    const juce::ScopedLock lock (processorRef.stateLock);
    return EditorScale::read (processorRef.apvts.state);
}

juce::Rectangle<int> Editor::getHintArea() const noexcept
{
    return meterPanel.reduced (16).removeFromBottom (30);
}

void Editor::paint (juce::Graphics& g)
{
    qrwui::StaticLayer::drawBehind (g, *this);
}

void Editor::paintWindowArtwork (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));
    paintPanels (g);
}

void Editor::paintPanels (juce::Graphics& g) const
{
    // The brushed panel fills the whole window, to its last pixel, whatever its shape.
    qrwui::drawBackground (g, getLocalBounds().toFloat() / scale);

    if (logo != nullptr)
        logo->drawWithin (g, { 26.0f, 14.0f, 96.0f, 47.0f }, juce::RectanglePlacement::centred, 1.0f);

    drawEngravedLine (g, { 127.0f, 20.0f, 127.0f, 56.0f }, { 1.0f, 0.0f }, 0.06f);

    g.setColour (qrwui::Palette::text);
    g.setFont (qrwui::monospacedFont (20.0f, juce::Font::bold));
    g.drawText ("QRW COMPRESSOR", 138, 18, 300, 22, juce::Justification::centredLeft, true);

    g.setColour (qrwui::Palette::textDim);
    g.setFont (qrwui::monospacedFont (10.0f, juce::Font::bold));
    g.drawText ("FREE ANALOG-STYLE COMPRESSOR", 138, 40, 300, 14, juce::Justification::centredLeft, true);

    const auto right = (float) (designSize.x - 24);
    drawEngravedLine (g, { 24.0f, 68.0f, right, 68.0f }, { 0.0f, 1.0f }, 0.05f);

    drawPanel (g, meterPanel);
    drawPanel (g, controlPanel);

    if (! drawerPanel.isEmpty())
        drawPanel (g, drawerPanel);

    g.setColour (qrwui::Palette::textDim);
    g.setFont (qrwui::monospacedFont (10.0f, juce::Font::plain));
    g.drawFittedText (hintText, getHintArea(), juce::Justification::centred, 2);
}

//==============================================================================
void Editor::timerCallback()
{
    grMeter.advance (processorRef.gainReductionDb.load());

    // Reading a level takes it: a level published after this is left for the next tick.
    const auto inputDb = processorRef.inputLevelDb.exchange (-120.0f);
    const auto outputDb = processorRef.outputLevelDb.exchange (-120.0f);
    inMeter.advance (inputDb);
    outMeter.advance (outputDb);

    // Only what has moved by a pixel is painted again: at rest, nothing is.
    if (grMeter.needleHasMoved())
        grMeter.repaint();

    for (auto* bar : { &inMeter, &outMeter })
        if (bar->litSegmentsChanged())
            bar->repaint();

    if (graphOpen)
        drainMeterFrames();

    // The modified mark is worked out again only when a value or the preset has changed.
    const auto values = currentValuesOf (processorRef.presetParameters);

    if (markNeedsCheck || values != markCheckedValues)
    {
        curve.refresh();

        markCheckedValues = values;
        markNeedsCheck = false;
        presetModified = processorRef.isPresetModified();
        refreshPresetDisplay();
    }

    // What the meters tell assistive technology, a few times a second.
    msSinceReadings += getTimerInterval();

    if (msSinceReadings >= readingIntervalMs)
    {
        msSinceReadings = 0;
        grMeter.reading.update (grMeter.needleDb);
        inMeter.reading.update (inMeter.levelDb);
        outMeter.reading.update (outMeter.levelDb);

        if (graphOpen)
            history.reading.update (history.getDeepestGainReductionDb());
    }

    // While nothing is published and everything has come to rest, the meters are only watched,
    // at a slower rate: each tick wakes two threads, which is most of what an editor at rest costs.
    // The first tick that sees audio returns to 30 ticks a second.
    const auto barsAtRest = inputDb <= -120.0f && outputDb <= -120.0f && inMeter.isAtRest() && outMeter.isAtRest();
    const auto interval = grMeter.isAtRest() && barsAtRest ? restingTickMs : tickMs;

    if (isTimerRunning() && getTimerInterval() != interval)
        startTimer (interval);
}

//==============================================================================
std::vector<juce::Component*> Editor::getFocusOrder()
{
    std::vector<juce::Component*> order { &presetDisplay, &slotAButton, &slotBButton, &copySlotButton };

    for (size_t i = 0; i < Controls::table.size(); ++i)
        order.push_back (&focusTargetAt (i));

    for (auto* graphPart : std::initializer_list<juce::Component*> { &graphButton, &history, &spanButtons[0], &spanButtons[1], &spanButtons[2] })
        order.push_back (graphPart);

    return order;
}

juce::Component& Editor::controlAt (size_t index) const noexcept
{
    return knobs[index] != nullptr ? static_cast<juce::Component&> (*knobs[index]) : *switches[index];
}

juce::Component& Editor::focusTargetAt (size_t index) const noexcept
{
    return knobs[index] != nullptr ? static_cast<juce::Component&> (knobs[index]->slider) : *switches[index];
}

bool Editor::keyPressed (const juce::KeyPress& key)
{
    // From the editor itself, Tab enters the controls at the first and Shift-Tab at the last.
    if (! key.isKeyCode (juce::KeyPress::tabKey) || ! hasKeyboardFocus (false))
        return false;

    const auto traverser = createKeyboardFocusTraverser();
    auto* control = key.getModifiers().isShiftDown() ? traverser->getPreviousComponent (nullptr)
                                                     : traverser->getNextComponent (nullptr);
    focusRings.keyPressed (key, this);

    if (control != nullptr)
        control->grabKeyboardFocus();

    return true;
}

void Editor::parentHierarchyChanged()
{
    AudioProcessorEditor::parentHierarchyChanged();
    takeFocusIfTheWindowHasIt();
}

void Editor::visibilityChanged()
{
    AudioProcessorEditor::visibilityChanged();
    takeFocusIfTheWindowHasIt();
}

void Editor::takeFocusIfTheWindowHasIt()
{
    // Opened in a window that already has the keyboard focus: as if the window had just gained it.
    if (auto* peer = getPeer(); peer != nullptr && isShowing() && peer->isFocused() && ! hasKeyboardFocus (true))
        grabKeyboardFocus();
}

std::unique_ptr<juce::ComponentTraverser> Editor::createKeyboardFocusTraverser()
{
    // Tab follows the controls in reading order, not their positions, and visits nothing else
    // (not the knobs' value boxes, not the link or the grip). The dialog keeps Tab to itself.
    struct ControlOrder : juce::ComponentTraverser
    {
        explicit ControlOrder (std::vector<juce::Component*> order) : controls (std::move (order)) {}

        juce::Component* getDefaultComponent (juce::Component*) override { return controls.empty() ? nullptr : controls.front(); }

        juce::Component* getNextComponent (juce::Component* current) override { return step (current, 1); }
        juce::Component* getPreviousComponent (juce::Component* current) override { return step (current, -1); }

        std::vector<juce::Component*> getAllComponents (juce::Component*) override { return controls; }

        juce::Component* step (juce::Component* current, int direction) const
        {
            const auto found = std::find (controls.begin(), controls.end(), current);

            if (found == controls.end() || controls.empty())
                return direction > 0 ? controls.front() : controls.back();

            const auto n = (int) controls.size();
            const auto index = (int) std::distance (controls.begin(), found);
            return controls[(size_t) ((index + direction + n) % n)];
        }

        std::vector<juce::Component*> controls;
    };

    std::vector<juce::Component*> order;

    for (auto* control : getFocusOrder())
        if (control->isVisible() && control->isEnabled())
            order.push_back (control);

    return std::make_unique<ControlOrder> (std::move (order));
}

juce::String Editor::plateText (const juce::String& presetName, bool modified)
{
    return modified ? presetName + " *" : presetName;
}

//==============================================================================
void Editor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // A parameter's value reaches the tree from the parameter tree's own timer, under its own
    // lock: the plate follows it later, so that the state lock is never taken inside that one.
    stateChanged (false, ! tree.hasType ("PARAM"));
}

// A restored state replaces the whole tree without reporting any property change, so the
// name is refreshed here too; otherwise the display would keep the previous preset's name.
void Editor::valueTreeRedirected (juce::ValueTree&)
{
    stateChanged (true, true);
}

// Hosts change and restore the state on threads of their own. From there the listener only
// records what happened, and the message thread shows it; on the message thread the plate and
// the switches follow at once where they may. A restored size is always taken up later, outside
// the restore.
void Editor::stateChanged (bool replaced, bool mayShowAtOnce)
{
    stateNeedsShowing = true;

    if (replaced)
        sizeNeedsCheck = true;

    if (mayShowAtOnce && juce::MessageManager::existsAndIsCurrentThread())
        showChangedState();

    if (sizeNeedsCheck || stateNeedsShowing)
        triggerAsyncUpdate();
}

void Editor::showChangedState()
{
    if (stateNeedsShowing.exchange (false))
    {
        markNeedsCheck = true;
        refreshPresetDisplay();
        refreshSlotButtons();
    }
}

void Editor::refreshPresetDisplay()
{
    const auto name = plateText (processorRef.getCurrentPresetName(), presetModified);

    if (name != presetDisplay.presetName)
    {
        presetDisplay.presetName = name;
        presetDisplay.repaint();
    }
}

void Editor::refreshSlotButtons()
{
    const auto active = processorRef.getActiveSlot();
    slotAButton.setToggleState (active == EditableProcessor::Slot::a, juce::dontSendNotification);
    slotBButton.setToggleState (active == EditableProcessor::Slot::b, juce::dontSendNotification);

    const auto copyText = active == EditableProcessor::Slot::a ? "A" + arrow + "B" : "B" + arrow + "A";

    if (copySlotButton.getButtonText() != copyText)
        copySlotButton.setButtonText (copyText);
}

void Editor::handleAsyncUpdate()
{
    showChangedState();

    if (! sizeNeedsCheck.exchange (false))
        return;

    bool restoredGraphOpen = false;

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        restoredGraphOpen = EditorScale::readGraphOpen (processorRef.apvts.state);
    }

    setGraphOpen (restoredGraphOpen);
    const auto size = EditorScale::sizeFor (keptScale(), graphOpen);

    if (getWidth() != size.x || getHeight() != size.y)
        setSize (size.x, size.y);
}

} // namespace cp
