#pragma once

#include "editor/EditableProcessor.h"
#include "editor/LevelBar.h"
#include "ui/CornerGrip.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/PresetDisplay.h"
#include "ui/StaticLayer.h"
#include "ui/Switch.h"
#include "ui/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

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
    when what it shows has moved by a pixel. Everything that does not move (the panels and text,
    the meter face, the wells of the bars, the knob bodies) is painted once per size into the
    window's static layer, which the window, the meters and the knobs blit before drawing what
    moves. The preset display steps through the factory presets or opens them as a menu, and
    follows the processor's state tree. */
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

    /** One meter tick: needle ballistics, bar fall-back, then the two levels are consumed. */
    void timerCallback() override;

    /** The meters' tick, 30 times a second; and while they are at rest with nothing published,
        10 times a second. */
    static constexpr int tickMs = 1000 / 30;
    static constexpr int restingTickMs = 100;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Applies the preset `direction` (-1 or +1) steps away from the current one, wrapping round. */
    void stepPreset (int direction);

    /** The factory presets as one sub-menu per category; item i + 1 is preset i. */
    juce::PopupMenu createPresetMenu() const;

    /** Opens the preset menu at the preset display without blocking. */
    void showPresetMenu();

    /** What the preset menu calls with its result. It holds only a safe pointer to this editor,
        so a result that arrives after the editor has gone is ignored. */
    std::function<void (int)> createPresetMenuCallback();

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

    /** The header, panels and hint, in design units. */
    void paintPanels (juce::Graphics& g) const;

    /** Sets the size kept in the state tree, after a restored state replaced the tree. */
    void handleAsyncUpdate() override;

    EditableProcessor& processorRef;

    qrwui::Look look;
    std::unique_ptr<juce::Drawable> logo;

    qrwui::PresetDisplay presetDisplay;
    qrwui::VuMeter grMeter;
    LevelBar inMeter;
    LevelBar outMeter;

    qrwui::Knob thresholdKnob;
    qrwui::Knob ratioKnob;
    qrwui::Knob attackKnob;
    qrwui::Knob releaseKnob;
    qrwui::Knob kneeKnob;
    qrwui::Knob makeupKnob;
    qrwui::Knob mixKnob;
    qrwui::Knob sidechainKnob;
    qrwui::Knob outputKnob;

    qrwui::Switch colourSwitch;
    qrwui::Switch autoGainSwitch;
    qrwui::Switch externalKeySwitch;
    qrwui::Switch listenSwitch;

    juce::HyperlinkButton footerLink;
    qrwui::CornerGrip grip;

    juce::Rectangle<int> meterPanel;
    juce::Rectangle<int> controlPanel;
    juce::Point<int> designSize { width, height };
    float scale = 1.0f;

    /** Set once the editor has opened at the kept size: from then on, sizes are kept. */
    bool keepsSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace cp
