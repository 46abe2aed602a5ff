#pragma once

#include "editor/Controls.h"
#include "editor/EditableProcessor.h"
#include "ui/LevelBar.h"
#include "editor/PresetMenu.h"
#include "ui/CornerGrip.h"
#include "ui/FocusRing.h"
#include "ui/Knob.h"
#include "ui/LevelHistory.h"
#include "ui/Look.h"
#include "ui/PresetDisplay.h"
#include "ui/Prompt.h"
#include "ui/PushButton.h"
#include "ui/StaticLayer.h"
#include "ui/Switch.h"
#include "ui/TransferCurve.h"
#include "ui/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace cp
{

/** The plug-in's window, designed at 900 x 470 and shown at any size from 75 % to 200 % in
    that aspect ratio (EditorScale): the whole design scales as one and is drawn sharp at every
    size. The user resizes it with the grip in the bottom-right corner or the host's window
    edge; the size is kept in the processor's state tree, so the editor reopens at it.

    A header with the logo and title, a meter panel (gain-reduction needle, input and output
    bars, colour and auto-gain switches with the side-chain's EXT KEY and LISTEN beside the
    latter, a hint) and a control panel with nine knobs, the preset
    display at the top right and a link to the companion product in the footer.

    A 30 Hz timer animates the meters from the processor's meter feed and repaints a meter only
    when what it shows has moved by a pixel; four times a second it brings what the meters tell
    assistive technology up to date. Every control is reached with Tab and Shift-Tab, shows a
    focus ring while the keyboard is in use, and is worked from the keyboard and by assistive
    technology. Everything that does not move (the panels and text,
    the meter face, the wells of the bars, the knob bodies) is painted once per size into the
    window's static layer, which the window, the meters and the knobs blit before drawing what
    moves. The preset display steps through the factory and user presets or opens them as a
    menu with the preset commands, shows a mark once the settings leave the preset, and follows
    the processor's state tree. The A/B switches in the header compare two settings. */
class Editor final : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public juce::ValueTree::Listener,
                     public qrwui::StaticLayer,
                     private juce::AsyncUpdater
{
public:
    explicit Editor (EditableProcessor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The header, panels and hint. */
    void paintWindowArtwork (juce::Graphics& g) override;

    /** One meter tick: the two published levels are taken, then the needle's ballistics and the
        bars' fall-back. */
    void timerCallback() override;

    /** The meters' tick, 30 times a second; and while they are at rest with nothing published,
        10 times a second. */
    static constexpr int tickMs = 1000 / 30;
    static constexpr int restingTickMs = 100;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** The preset commands behind the name plate and its menu. */
    PresetMenu& getPresetMenu() noexcept { return presetMenu; }

    /** The dialog the editor asks in. */
    qrwui::Prompt& getPrompt() noexcept { return prompt; }

    /** The A/B switches and the copy button ("A->B" or "B->A", whichever copies the active one). */
    juce::TextButton& getSlotButton (EditableProcessor::Slot slot) noexcept { return slot == EditableProcessor::Slot::a ? slotAButton : slotBButton; }
    juce::TextButton& getCopySlotButton() noexcept { return copySlotButton; }

    /** What the name plate shows: the preset's name, with a mark once the settings have moved
        away from it. */
    static juce::String plateText (const juce::String& presetName, bool modified);

    /** The controls in the order Tab visits them: the preset plate, A, B and the copy, the
        switches and knobs in the control table's order, then the graph and its drawer. */
    std::vector<juce::Component*> getFocusOrder();

    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    /** Tab and Shift-Tab while the editor itself has the focus (its window has just gained it). */
    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;

    /** How often the meters' readings for assistive technology are brought up to date. */
    static constexpr int readingIntervalMs = 250;

    /** The graph drawer: opens below the panels, making the window taller, and closes again. Its
        state is kept with the editor's size in the processor's state. */
    void setGraphOpen (bool shouldBeOpen);
    bool isGraphOpen() const noexcept { return graphOpen; }

    juce::TextButton& getGraphButton() noexcept { return graphButton; }
    qrwui::LevelHistory& getHistory() noexcept { return history; }

    /** The history's length: 3, 6 or 12 s, chosen with the buttons under the curve. */
    static constexpr double historySpans[] { 3.0, 6.0, 12.0 };
    juce::TextButton& getSpanButton (size_t index) noexcept { return spanButtons[index]; }
    qrwui::TransferCurve& getCurve() noexcept { return curve; }

    /** The painted panels, in design units (pixels at 100 %). */
    juce::Rectangle<int> getMeterPanel() const noexcept { return meterPanel; }
    juce::Rectangle<int> getControlPanel() const noexcept { return controlPanel; }

    /** Where the hint under the switches is painted, in design units. */
    juce::Rectangle<int> getHintArea() const noexcept;

    /** Pixels per design unit at the current size. */
    float getScale() const noexcept { return scale; }

    /** The companion product's page on the vendor's site. */
    static juce::URL getFooterUrl();

    /** The design's size: the editor's size at 100 %. */
    static constexpr int width = 900;
    static constexpr int height = 470;

private:
    void refreshPresetDisplay();
    void refreshSlotButtons();

    /** The header, panels and hint, in design units. */
    void paintPanels (juce::Graphics& g) const;

    /** What the state listener does: records the change, and shows it at once when on the
        message thread and `mayShowAtOnce`, or later through the async update. */
    void stateChanged (bool replaced, bool mayShowAtOnce);

    /** Size limits and aspect for the grip and the host: those of the design with the drawer
        open or closed. */
    void updateConstrainer();

    /** The switch, the drawer's parts, whether frames are published, and the size limits: as
        graphOpen says. */
    void showGraphState();

    /** The drained meter frames into the history, and the curve's dot. */
    void drainMeterFrames();

    /** Takes the keyboard focus when the editor's window has it and nothing inside does. */
    void takeFocusIfTheWindowHasIt();

    /** The size kept in the state tree. */
    double keptScale() const;

    /** Brings the plate and the A/B switches up to date with a changed state. */
    void showChangedState();

    /** Shows a state changed on another thread, and sets the size kept in the state tree after a
        restored state replaced the tree. */
    void handleAsyncUpdate() override;

    EditableProcessor& processorRef;

    /** The threshold, which the history's line works as its knob does. */
    juce::RangedAudioParameter& threshold;
    const std::atomic<float>& thresholdValue;

    qrwui::Look look;
    std::unique_ptr<juce::Drawable> logo;

    qrwui::PresetDisplay presetDisplay;
    qrwui::PushButton slotAButton { "A", true };
    qrwui::PushButton slotBButton { "B", true };
    qrwui::PushButton copySlotButton;

    qrwui::PushButton graphButton { "GRAPH" };
    qrwui::LevelHistory history;
    qrwui::TransferCurve curve;
    std::array<qrwui::PushButton, 3> spanButtons;
    bool graphOpen = false;
    juce::Rectangle<int> drawerPanel;

    /** Where the preset menu opens: over the name plate, carrying the editor's scale, so that
        the menu is drawn at the editor's size. */
    juce::Component presetMenuAnchor;
    qrwui::VuMeter grMeter;
    qrwui::LevelBar inMeter;
    qrwui::LevelBar outMeter;

    /** Built from the control table (Controls), in its order: a knob or a switch for each row. */
    std::array<std::unique_ptr<qrwui::Knob>, Controls::table.size()> knobs;
    std::array<std::unique_ptr<qrwui::Switch>, Controls::table.size()> switches;

    /** The control of table row `index`, and what takes its keyboard focus. */
    juce::Component& controlAt (size_t index) const noexcept;
    juce::Component& focusTargetAt (size_t index) const noexcept;

    juce::HyperlinkButton footerLink;
    qrwui::CornerGrip grip;

    qrwui::Prompt prompt;
    PresetMenu presetMenu { processorRef, prompt, presetMenuAnchor };

    /** What the modified mark was last worked out from. */
    PresetValues markCheckedValues {};
    bool markNeedsCheck = true;

    /** Set by the state listener on any thread, taken on the message thread. */
    std::atomic<bool> stateNeedsShowing { false };
    std::atomic<bool> sizeNeedsCheck { false };
    bool presetModified = false;

    /** Time since the meters' readings were last brought up to date. */
    int msSinceReadings = readingIntervalMs;

    /** Last, so that it lets go of the controls before they go. */
    qrwui::KeyboardFocusRings focusRings { *this };

    juce::Rectangle<int> meterPanel;
    juce::Rectangle<int> controlPanel;
    juce::Point<int> designSize { width, height };
    float scale = 1.0f;

    /** Set once the editor has opened at the kept size: from then on, sizes are kept. */
    bool keepsSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace cp
