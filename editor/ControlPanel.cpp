/*
 * Fills the panel with two rows of knobs, which ControlRows builds and places while this class
 * divides the space.
 */
#include "editor/ControlPanel.h"

#include "ui/PanelPainters.h"

namespace cp
{

ControlPanel::ControlPanel (juce::AudioProcessorValueTreeState& parameters)
    : controls (parameters, { Controls::Row::topKnobs, Controls::Row::bottomKnobs })
{
    controls.addTo (*this);
}

void ControlPanel::layOut (juce::Rectangle<int> area)
{
    auto c = area.reduced (12, 10);
    // With 326 left inside the margins, 176 go to the upper row and 136 to the lower.
    const auto topRow = c.removeFromTop (c.getHeight() * 54 / 100);
    c.removeFromTop (14);

    controls.layOut (*this, Controls::Row::topKnobs, topRow, 4);
    controls.layOut (*this, Controls::Row::bottomKnobs, c, 8);
}

void ControlPanel::paintArtwork (juce::Graphics& g)
{
    qrwui::drawPanelFrame (g, getDesignArea().withZeroOrigin());
}

} // namespace cp
