#include "editor/Editor.h"

#include "editor/EditorScale.h"
#include "ui/DesignScale.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

#include <algorithm>

namespace cp
{

namespace
{
    const juce::String footerText { "Need EQ, multiband and a limiter too?  QRW Finisher  >" };
}

Editor::Editor (EditableProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      qrwui::StaticLayer (static_cast<juce::Component&> (*this)),
      processorRef (owner),
      meters ({ owner.gainReductionDb, owner.inputLevelDb, owner.outputLevelDb }, owner.apvts),
      graph (owner.meterFrames, owner.apvts, [&owner] (float inputDb) { return owner.staticCurveOutputDb (inputDb); }),
      footerLink (footerText, getFooterUrl()),
      grip (*this, getConstrainer())
{
    // The panel artwork covers every pixel, so nothing behind the editor is ever painted, and the
    // meters and knobs can show it behind them from the static layer.
    setOpaque (true);
    setLookAndFeel (&look);

    setTitle (JucePlugin_Name);
    setDescription (MeterPanel::hintText.replace ("\n", " "));

    header.graphButton.onClick = [this] { setGraphOpen (header.graphButton.getToggleState()); };
    header.expertButton.onClick = [this] { setExpertOpen (header.expertButton.getToggleState()); };

    for (auto* panel : std::initializer_list<juce::Component*> { &header, &meters, &controls, &expert, &graph })
        addChildComponent (panel);

    header.setVisible (true);
    meters.setVisible (true);
    controls.setVisible (true);

    footerLink.setColour (juce::HyperlinkButton::textColourId, qrwui::Palette::accent);
    addAndMakeVisible (footerLink);

    // Over everything; the link and the grip are not stops for the keyboard.
    grip.setAccessible (false);
    grip.setAlwaysOnTop (true);
    addAndMakeVisible (grip);

    for (auto* other : std::initializer_list<juce::Component*> { &footerLink, &grip })
        other->setWantsKeyboardFocus (false);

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

    stateWatcher.onChange = [this] { header.showState(); };
    stateWatcher.onReplace = [this] { takeRestoredSize(); };

    EditorScale::Drawers drawers;

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        drawers = EditorScale::readDrawers (processorRef.apvts.state);
    }

    // The switches, the drawers, the graph's frames and the host's and grip's limits follow them.
    graph.setOpen (drawers.graph);
    showDrawers (drawers);
    setResizable (true, false);

    const auto size = EditorScale::sizeFor (keptScale(), drawers);
    setSize (size.x, size.y);
    keepsSize = true;

    startTimer (tickMs);
}

Editor::~Editor()
{
    setLookAndFeel (nullptr);
}

juce::URL Editor::getFooterUrl()
{
    return juce::URL (JucePlugin_ManufacturerWebsite).getChildURL ("plugins/qrw-finisher/");
}

//==============================================================================
void Editor::resized()
{
    // The layout is the 900 x 470 design; every panel gets its design rectangle times the scale.
    const auto fit = EditorScale::fit (getWidth(), getHeight(), getDrawers());
    scale = (float) fit.scale;
    const auto designSize = fit.designSize;
    qrwui::setDesignScale (*this, scale);

    header.place ({ 0, 0, designSize.x, 80 }, scale);

    // The panels keep their height; open drawers lie below them, above the footer, the expert
    // controls first.
    const auto expertHeight = isExpertOpen() ? EditorScale::expertDrawerHeight : 0;
    const auto graphHeight = isGraphOpen() ? EditorScale::drawerHeight : 0;
    auto area = juce::Rectangle<int> (designSize.x, designSize.y - expertHeight - graphHeight);
    area.removeFromTop (80);
    area.removeFromBottom (44);
    area.removeFromLeft (24);
    area.removeFromRight (24);

    if (isExpertOpen())
        expert.place ({ 24, area.getBottom() + 10, designSize.x - 48, expertHeight - 12 }, scale);

    if (isGraphOpen())
        graph.place ({ 24, area.getBottom() + expertHeight + 10, designSize.x - 48, graphHeight - 12 }, scale);

    meters.place (area.removeFromLeft (330), scale);
    area.removeFromLeft (16);
    controls.place (area, scale);

    footerLink.setBounds (qrwui::scaleDesignRect ({ designSize.x - 544, designSize.y - 38, 520, 24 }, scale));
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
    // 75 % to 200 % of the design, in its aspect ratio, with the drawers that are open.
    const auto smallest = EditorScale::sizeFor (EditorScale::minimum, getDrawers());
    const auto largest = EditorScale::sizeFor (EditorScale::maximum, getDrawers());
    getConstrainer()->setSizeLimits (smallest.x, smallest.y, largest.x, largest.y);
    getConstrainer()->setFixedAspectRatio ((double) EditorScale::designWidth / (double) EditorScale::designHeightWith (getDrawers()));
}

void Editor::setGraphOpen (bool shouldBeOpen)
{
    openDrawers ({ shouldBeOpen, isExpertOpen() });
}

void Editor::setExpertOpen (bool shouldBeOpen)
{
    openDrawers ({ isGraphOpen(), shouldBeOpen });
}

void Editor::showDrawers (EditorScale::Drawers drawers)
{
    header.graphButton.setToggleState (drawers.graph, juce::dontSendNotification);
    header.expertButton.setToggleState (drawers.expert, juce::dontSendNotification);
    expert.setOpen (drawers.expert);

    // The graph starts from fresh frames only when it opens.
    if (drawers.graph != isGraphOpen())
        graph.setOpen (drawers.graph);

    updateConstrainer();
}

void Editor::openDrawers (EditorScale::Drawers drawers)
{
    if (drawers == getDrawers())
        return;

    const auto keptScaleNow = keptScale();

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        EditorScale::writeDrawers (processorRef.apvts.state, drawers);
    }

    // The host and the grip resize the window through the constrainer: the window grows or
    // shrinks by the drawer at the same scale, and the host is asked for it.
    showDrawers (drawers);
    const auto size = EditorScale::sizeFor (keptScaleNow, drawers);
    setSize (size.x, size.y);
    resized();
    repaint();
}

void Editor::takeRestoredSize()
{
    EditorScale::Drawers restored;

    {
        const juce::ScopedLock lock (processorRef.stateLock);
        restored = EditorScale::readDrawers (processorRef.apvts.state);
    }

    openDrawers (restored);
    const auto size = EditorScale::sizeFor (keptScale(), getDrawers());

    if (getWidth() != size.x || getHeight() != size.y)
        setSize (size.x, size.y);
}

double Editor::keptScale() const
{
    const juce::ScopedLock lock (processorRef.stateLock);
    return EditorScale::read (processorRef.apvts.state);
}

//==============================================================================
void Editor::paint (juce::Graphics& g)
{
    qrwui::StaticLayer::drawBehind (g, *this);
}

void Editor::paintWindowArtwork (juce::Graphics& g)
{
    g.addTransform (juce::AffineTransform::scale (scale));

    // The brushed panel fills the whole window, to its last pixel, whatever its shape.
    qrwui::drawBackground (g, getLocalBounds().toFloat() / scale);

    for (auto* panel : std::initializer_list<Panel*> { &header, &meters, &controls, &expert, &graph })
    {
        if (! panel->isVisible())
            continue;

        const juce::Graphics::ScopedSaveState savedState (g);
        g.addTransform (juce::AffineTransform::translation (panel->getDesignArea().getPosition().toFloat()));
        panel->paintArtwork (g);
    }
}

//==============================================================================
void Editor::timerCallback()
{
    const auto elapsedMs = getTimerInterval();
    const auto metersAtRest = meters.tick (elapsedMs);
    graph.tick (elapsedMs);

    if (header.tick())
        graph.refreshCurve();

    // The controls look at their parameters here rather than listening to them, so that a host's
    // automation on the audio thread never has to post the editor a message.
    auto controlsMoved = false;

    for (auto* rows : { &meters.controls, &controls.controls, &expert.controls })
        controlsMoved = rows->followParameters() || controlsMoved;

    // While nothing is published and everything has come to rest, the meters are only watched,
    // at a slower rate: each tick wakes two threads, which is most of what an editor at rest costs.
    // The first tick that sees audio, or a control that moved, returns to 30 ticks a second.
    const auto interval = metersAtRest && ! controlsMoved ? restingTickMs : tickMs;

    if (isTimerRunning() && getTimerInterval() != interval)
        startTimer (interval);
}

//==============================================================================
const ControlRows& Editor::rowsHolding (size_t index) const noexcept
{
    for (const auto* rows : { &meters.controls, &controls.controls })
        if (rows->find (index) != nullptr)
            return *rows;

    return expert.controls;
}

juce::Component& Editor::getControl (size_t index) const noexcept
{
    return *rowsHolding (index).find (index);
}

std::vector<juce::Component*> Editor::getFocusOrder()
{
    std::vector<juce::Component*> order { &header.presetDisplay, &header.slotAButton, &header.slotBButton, &header.copySlotButton };

    for (size_t i = 0; i < Controls::table.size(); ++i)
        if (! Controls::isExpert (Controls::table[i].row))
            order.push_back (rowsHolding (i).findFocusTarget (i));

    order.push_back (&header.expertButton);

    for (size_t i = 0; i < Controls::table.size(); ++i)
        if (Controls::isExpert (Controls::table[i].row))
            order.push_back (rowsHolding (i).findFocusTarget (i));

    order.push_back (&header.graphButton);
    order.push_back (&graph.history);

    for (auto& button : graph.spanButtons)
        order.push_back (&button);

    return order;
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

    // A control is shown only while its panel is: the graph's parts only while the drawer is open.
    const auto isShownInside = [this] (const juce::Component* c)
    {
        for (; c != nullptr && c != this; c = c->getParentComponent())
            if (! c->isVisible())
                return false;

        return true;
    };

    std::vector<juce::Component*> order;

    for (auto* control : getFocusOrder())
        if (isShownInside (control) && control->isEnabled())
            order.push_back (control);

    return std::make_unique<ControlOrder> (std::move (order));
}

} // namespace cp
