#pragma once

#include "editor/EditableProcessor.h"
#include "editor/LevelBar.h"
#include "ui/Knob.h"
#include "ui/Look.h"
#include "ui/PresetDisplay.h"
#include "ui/Switch.h"
#include "ui/VuMeter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace cp
{

/** The plug-in's fixed-size 900 x 470 window.

    A header with the logo and title, a meter panel (gain-reduction needle, input and output
    bars, colour and auto-gain switches, a hint) and a control panel with nine knobs, the preset
    display at the top right and a link to the companion product in the footer.

    A 30 Hz timer animates the meters from the processor's meter feed; the preset display steps
    through the factory presets or opens them as a menu, and follows the processor's state tree. */
class Editor final : public juce::AudioProcessorEditor,
                     public juce::Timer,
                     public juce::ValueTree::Listener
{
public:
    explicit Editor (EditableProcessor& owner);
    ~Editor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One meter tick: needle ballistics, bar fall-back, then the two levels are consumed. */
    void timerCallback() override;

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

    juce::Rectangle<int> getMeterPanel() const noexcept { return meterPanel; }
    juce::Rectangle<int> getControlPanel() const noexcept { return controlPanel; }

    /** Where the hint under the switches is painted. */
    juce::Rectangle<int> getHintArea() const noexcept;

    /** The companion product's page on the vendor's site. */
    static juce::URL getFooterUrl();

    static constexpr int width = 900;
    static constexpr int height = 470;

private:
    void refreshPresetDisplay();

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

    juce::HyperlinkButton footerLink;

    juce::Rectangle<int> meterPanel;
    juce::Rectangle<int> controlPanel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

} // namespace cp
