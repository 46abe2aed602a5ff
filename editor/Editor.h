#pragma once

#include "editor/ControlPanel.h"
#include "editor/EditableProcessor.h"
#include "editor/EditorScale.h"
#include "editor/ExpertDrawer.h"
#include "editor/GraphDrawer.h"
#include "editor/HeaderPanel.h"
#include "editor/MeterPanel.h"
#include "editor/PresetMenu.h"
#include "editor/StateWatcher.h"
#include "ui/CornerGrip.h"
#include "ui/FocusRing.h"
#include "ui/Look.h"
#include "ui/Prompt.h"
#include "ui/StaticLayer.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace cp
{

/** The plug-in's window, designed at 900 x 470 and shown at any size from 75 % to 200 % in
    that aspect ratio (EditorScale): the whole design scales as one and is drawn sharp at every
    size. The user resizes it with the grip in the bottom-right corner or the host's window
    edge; the size is kept in the processor's state tree, so the editor reopens at it.

    The window is a few panels, each of which lays out and runs its own region: the header
    (HeaderPanel), the meters with the switches under them (MeterPanel), the knobs
    (ControlPanel), and below them two drawers that open and close with their switches in the
    header and make the window taller: the expert controls (ExpertDrawer, EXPERT) and the graph
    (GraphDrawer, GRAPH). Under the panels lies a link to the companion product.

    The window itself builds and places the panels, owns the scale, the size limits and the kept
    size, leads Tab and Shift-Tab through every panel's controls in one order, follows the state
    through its StateWatcher, and runs the one timer whose ticks it hands to the panels, on which
    the controls also follow their parameters: 30 a second, and 10 while the meters are at rest
    with nothing published and no control moved. Everything that does not move (the panels'
    artwork and text, the meter face, the wells of the bars, the knob bodies) is painted once per
    size into the window's static layer, which the window, the meters and the knobs blit before
    drawing what moves. */
class Editor final : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public qrwui::StaticLayer
{
public:
    explicit Editor (EditableProcessor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The brushed background and every panel's artwork. */
    void paintWindowArtwork (juce::Graphics& g) override;

    /** One tick, handed to every panel. */
    void timerCallback() override;

    /** The meters' tick, 30 times a second; and while they are at rest with nothing published,
        10 times a second. */
    static constexpr int tickMs = 1000 / 30;
    static constexpr int restingTickMs = 100;

    HeaderPanel& getHeader() noexcept { return header; }
    MeterPanel& getMeters() noexcept { return meters; }
    ControlPanel& getControls() noexcept { return controls; }
    GraphDrawer& getGraph() noexcept { return graph; }
    ExpertDrawer& getExpert() noexcept { return expert; }

    /** The preset commands behind the name plate and its menu. */
    PresetMenu& getPresetMenu() noexcept { return header.presetMenu; }

    /** The dialog the editor asks in. */
    qrwui::Prompt& getPrompt() noexcept { return prompt; }

    /** The A/B switches and the copy button ("A->B" or "B->A", whichever copies the active one). */
    juce::TextButton& getSlotButton (EditableProcessor::Slot slot) noexcept { return slot == EditableProcessor::Slot::a ? header.slotAButton : header.slotBButton; }
    juce::TextButton& getCopySlotButton() noexcept { return header.copySlotButton; }

    /** The control of the control table's row `index`, in whichever panel it is. */
    juce::Component& getControl (size_t index) const noexcept;

    /** The controls in the order Tab visits them: the preset plate, A, B and the copy, the
        switches and knobs of the panels in the control table's order, EXPERT and the expert
        drawer's controls, then GRAPH and its drawer. */
    std::vector<juce::Component*> getFocusOrder();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Tab and Shift-Tab while the editor itself has the focus (its window has just gained it). */
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** The drawers: each opens below the panels, making the window taller at the same scale, and
        closes again; both may be open, the expert drawer above the graph. Which are open is kept
        with the editor's size in the processor's state. */
    void setGraphOpen (bool shouldBeOpen);
    void setExpertOpen (bool shouldBeOpen);
    bool isGraphOpen() const noexcept { return graph.isOpen(); }
    bool isExpertOpen() const noexcept { return expert.isOpen(); }
    EditorScale::Drawers getDrawers() const noexcept { return { isGraphOpen(), isExpertOpen() }; }

    juce::TextButton& getGraphButton() noexcept { return header.graphButton; }
    juce::TextButton& getExpertButton() noexcept { return header.expertButton; }
    qrwui::LevelHistory& getHistory() noexcept { return graph.history; }
    juce::TextButton& getSpanButton (size_t index) noexcept { return graph.spanButtons[index]; }
    qrwui::TransferCurve& getCurve() noexcept { return graph.curve; }

    juce::HyperlinkButton& getFooterLink() noexcept { return footerLink; }
    qrwui::CornerGrip& getGrip() noexcept { return grip; }

    /** Pixels per design unit at the current size. */
    float getScale() const noexcept { return scale; }

    /** The companion product's page on the vendor's site. */
    static juce::URL getFooterUrl();

    /** The design's size: the editor's size at 100 %. */
    static constexpr int width = 900;
    static constexpr int height = 470;

private:
    /** Size limits and aspect for the grip and the host: those of the design with the drawers
        that are open. */
    void updateConstrainer();

    /** Opens and closes the drawers, keeps that in the state, and resizes the window to match at
        the kept scale. */
    void openDrawers (EditorScale::Drawers drawers);

    /** The switches and the drawers show `drawers`, without resizing the window. */
    void showDrawers (EditorScale::Drawers drawers);

    /** The panel's rows that hold the control table's row `index`. */
    const ControlRows& rowsHolding (size_t index) const noexcept;

    /** Takes the keyboard focus when the editor's window has it and nothing inside does. */
    void takeFocusIfTheWindowHasIt();

    /** The size kept in the state tree. */
    double keptScale() const;

    /** Opens or closes the drawers and takes up the size that a restored state keeps. */
    void takeRestoredSize();

    EditableProcessor& processorRef;

    qrwui::Look look;
    qrwui::Prompt prompt;

    HeaderPanel header { processorRef, prompt };
    MeterPanel meters;
    ControlPanel controls { processorRef.apvts };
    ExpertDrawer expert { processorRef.apvts };
    GraphDrawer graph;

    juce::HyperlinkButton footerLink;
    qrwui::CornerGrip grip;

    StateWatcher stateWatcher { processorRef.apvts, processorRef.stateLock };

    /** Last, so that it lets go of the controls before they go. */
    qrwui::KeyboardFocusRings focusRings { *this };

    float scale = 1.0f;

    /** Set once the editor has opened at the kept size: from then on, sizes are kept. */
    bool keepsSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace cp
