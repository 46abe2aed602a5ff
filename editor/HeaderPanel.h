#pragma once

#include "editor/EditableProcessor.h"
#include "editor/Panel.h"
#include "editor/PresetMenu.h"
#include "ui/PresetDisplay.h"
#include "ui/Prompt.h"
#include "ui/PushButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace cp
{

/** The band across the top of the window: the logo and title, the GRAPH switch, the A/B switches
    with the copy between them, and the preset's name plate with the preset commands behind it.

    The plate shows the preset's name with a mark once the settings have moved away from it; the
    switches show the active slot. */
class HeaderPanel final : public Panel
{
public:
    /** `prompt` is the window's dialog, in which the preset commands ask. */
    HeaderPanel (EditableProcessor& processor, qrwui::Prompt& prompt);

    /** Brings the plate and the A/B switches up to date with a changed state. */
    void showState();

    /** Works the modified mark out again when a setting or the state has changed since the
        last tick; true when it did. */
    bool tick();

    /** What the name plate shows: the preset's name, with a mark once the settings have moved
        away from it. */
    static juce::String plateText (const juce::String& presetName, bool modified);

    /** The logo, the title and the line under the header. */
    void paintArtwork (juce::Graphics& g) override;

    qrwui::PresetDisplay presetDisplay;
    qrwui::PushButton slotAButton { "A", true };
    qrwui::PushButton slotBButton { "B", true };
    qrwui::PushButton copySlotButton;
    qrwui::PushButton graphButton { "GRAPH" };
    qrwui::PushButton expertButton { "EXPERT" };

    /** Where the preset menu opens: over the name plate, carrying the window's scale, so that
        the menu is drawn at the window's size. */
    juce::Component presetMenuAnchor;
    PresetMenu presetMenu;

private:
    void layOut (juce::Rectangle<int> area) override;

    void refreshPlate();
    void refreshSlotButtons();

    EditableProcessor& processorRef;
    std::unique_ptr<juce::Drawable> logo;

    /** What the modified mark was last worked out from. */
    PresetValues markCheckedValues {};
    bool markNeedsCheck = true;
    bool presetModified = false;
};

} // namespace cp
