/*
 * Lays two control rows into halves that getHalf() cuts from the drawer's design area, moved to a
 * zero origin as the artwork's is.
 */
#include "editor/ExpertDrawer.h"

#include "ui/PanelPainters.h"

namespace cp
{

ExpertDrawer::ExpertDrawer (juce::AudioProcessorValueTreeState& parameters)
    : controls (parameters, { Controls::Row::expertStereo, Controls::Row::expertTime })
{
    controls.addTo (*this);
}

juce::Rectangle<int> ExpertDrawer::getHalf (bool right) const noexcept
{
    auto area = getDesignArea().withZeroOrigin().reduced (40, 6);
    // This leaves the right half in `area`; in a drawer 900 wide, each half ends up 370 wide with
    // 80 between them, around the engraved line.
    const auto left = area.removeFromLeft (area.getWidth() / 2);
    return right ? area.withTrimmedLeft (40) : left.withTrimmedRight (40);
}

void ExpertDrawer::layOut (juce::Rectangle<int>)
{
    controls.layOut (*this, Controls::Row::expertStereo, getHalf (false), 0);
    controls.layOut (*this, Controls::Row::expertTime, getHalf (true), 0);
}

void ExpertDrawer::paintArtwork (juce::Graphics& g)
{
    const auto area = getDesignArea().withZeroOrigin();
    qrwui::drawPanelFrame (g, area);

    const auto x = (float) area.getCentreX();
    qrwui::drawEngravedLine (g, { x, 16.0f, x, (float) area.getBottom() - 16.0f }, { 1.0f, 0.0f }, 0.06f);
}

} // namespace cp
