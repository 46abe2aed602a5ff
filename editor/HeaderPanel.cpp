/*
 * Connects the header's buttons and name plate to the processor and the preset menu, and shows the
 * processor's state in them. Clicks on A, B and the copy go to the processor, clicks on the plate
 * to presetMenu. The display is brought up to date by showState after a state change and by tick,
 * which compares the parameters' values with those last checked. showState updates the name and
 * the slots at once but leaves the modified mark to the next tick, so the plate needs both to be
 * called.
 */
#include "editor/HeaderPanel.h"

#include "BinaryData.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "ui/PanelPainters.h"

namespace cp
{

namespace
{
    // The text is UTF-8 and has to go through fromUTF8, because juce::String's plain char
    // constructor expects ASCII.
    const juce::String arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
}

// Members are built in the order of their declaration, so presetMenuAnchor, declared before
// presetMenu, already exists when it is passed on here.
HeaderPanel::HeaderPanel (EditableProcessor& processor, qrwui::Prompt& prompt)
    : presetMenu (processor, prompt, presetMenuAnchor),
      processorRef (processor),
      logo (juce::Drawable::createFromImageData (BinaryData::qrwlogo_svg, BinaryData::qrwlogo_svgSize))
{
    presetDisplay.presetName = processorRef.getCurrentPresetName();
    presetDisplay.onStep = [this] (int direction) { presetMenu.stepPreset (direction); };
    presetDisplay.onClick = [this] { presetMenu.showPresetMenu(); };

    slotAButton.setTitle ("Settings A");
    slotBButton.setTitle ("Settings B");
    // The handlers do not light the buttons themselves: refreshSlotButtons reads the active slot
    // back from the processor.
    slotAButton.onClick = [this] { processorRef.selectSlot (EditableProcessor::Slot::a); };
    slotBButton.onClick = [this] { processorRef.selectSlot (EditableProcessor::Slot::b); };
    copySlotButton.onClick = [this] { processorRef.copyActiveSlotToOther(); };

    graphButton.setClickingTogglesState (true);
    graphButton.setTitle ("Graph");
    expertButton.setClickingTogglesState (true);
    expertButton.setTitle ("Expert controls");

    // The anchor only marks a place: not a stop for the mouse, the keyboard or a screen reader.
    presetMenuAnchor.setInterceptsMouseClicks (false, false);
    presetMenuAnchor.setWantsKeyboardFocus (false);
    presetMenuAnchor.setAccessible (false);

    for (auto* child : std::initializer_list<juce::Component*> { &presetDisplay, &slotAButton, &slotBButton,
                                                                 &copySlotButton, &presetMenuAnchor, &expertButton, &graphButton })
        addAndMakeVisible (child);

    refreshSlotButtons();
}

void HeaderPanel::layOut (juce::Rectangle<int> area)
{
    const juce::Rectangle<int> plate { area.getRight() - 330, 22, 300, 30 };
    placeChild (presetDisplay, plate);

    // A, B and the copy between them, left of the name plate.
    auto slots = juce::Rectangle<int> (plate.getX() - 124, plate.getY() + 2, 116, 26);
    // Measured from the plate's left edge, A spans -124 to -96, B -92 to -64 and the copy -58 to
    // -8. Shifting B by 4 opens the gap after A without changing the strip that is left for the
    // copy.
    placeChild (slotAButton, slots.removeFromLeft (28));
    placeChild (slotBButton, slots.removeFromLeft (28).translated (4, 0));
    placeChild (copySlotButton, slots.removeFromRight (50));

    // The anchor has the plate's design size and the window's scale as its transform.
    presetMenuAnchor.setTransform ({});
    // These bounds are in unscaled design units of the window. The transform scales them to pixels
    // and then takes off the panel's own pixel position, since a child's coordinates start at its
    // parent's corner. At a scale of 1.5 the 300 by 30 plate becomes 450 by 45.
    presetMenuAnchor.setBounds (plate + getDesignArea().getPosition());
    presetMenuAnchor.setTransform (juce::AffineTransform::scale (getScale()).translated (-getPosition()));

    // GRAPH, left of A and B, and EXPERT left of it.
    placeChild (graphButton, { plate.getX() - 196, plate.getY() + 2, 64, 26 });
    placeChild (expertButton, { plate.getX() - 270, plate.getY() + 2, 66, 26 });
}

void HeaderPanel::paintArtwork (juce::Graphics& g)
{
    if (logo != nullptr)
        logo->drawWithin (g, { 26.0f, 14.0f, 96.0f, 47.0f }, juce::RectanglePlacement::centred, 1.0f);

    qrwui::drawEngravedLine (g, { 127.0f, 20.0f, 127.0f, 56.0f }, { 1.0f, 0.0f }, 0.06f);

    g.setColour (qrwui::Palette::text);
    g.setFont (qrwui::monospacedFont (20.0f, juce::Font::bold));
    g.drawText ("QRW COMPRESSOR", 138, 18, 300, 22, juce::Justification::centredLeft, true);

    g.setColour (qrwui::Palette::textDim);
    g.setFont (qrwui::monospacedFont (10.0f, juce::Font::bold));
    g.drawText ("FREE ANALOG-STYLE COMPRESSOR", 138, 40, 300, 14, juce::Justification::centredLeft, true);

    const auto right = (float) (getDesignArea().getWidth() - 24);
    qrwui::drawEngravedLine (g, { 24.0f, 68.0f, right, 68.0f }, { 0.0f, 1.0f }, 0.05f);
}

void HeaderPanel::showState()
{
    // A new preset or slot can hold exactly the values checked last, which the comparison in tick
    // would not notice, so the flag forces a fresh check.
    markNeedsCheck = true;
    refreshPlate();
    refreshSlotButtons();
}

bool HeaderPanel::tick()
{
    // The modified mark is worked out again only when a value or the preset has changed.
    const auto values = currentValuesOf (processorRef.presetParameters);

    if (! markNeedsCheck && values == markCheckedValues)
        return false;

    markCheckedValues = values;
    markNeedsCheck = false;
    presetModified = processorRef.isPresetModified();
    refreshPlate();
    return true;
}

juce::String HeaderPanel::plateText (const juce::String& presetName, bool modified)
{
    return modified ? presetName + " *" : presetName;
}

void HeaderPanel::refreshPlate()
{
    const auto name = plateText (processorRef.getCurrentPresetName(), presetModified);

    // The name carries the mark, so a change of the mark alone also repaints the plate.
    if (name != presetDisplay.presetName)
    {
        presetDisplay.presetName = name;
        presetDisplay.repaint();
    }
}

void HeaderPanel::refreshSlotButtons()
{
    const auto active = processorRef.getActiveSlot();
    slotAButton.setToggleState (active == EditableProcessor::Slot::a, juce::dontSendNotification);
    slotBButton.setToggleState (active == EditableProcessor::Slot::b, juce::dontSendNotification);

    // The text follows the direction of the copy, from the active slot to the other: with A active
    // it reads from A to B.
    const auto copyText = active == EditableProcessor::Slot::a ? "A" + arrow + "B" : "B" + arrow + "A";

    if (copySlotButton.getButtonText() != copyText)
        copySlotButton.setButtonText (copyText);
}

} // namespace cp
