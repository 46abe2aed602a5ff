/*
 * Converts design units to window pixels for a panel and its children; place sets the bounds
 * before layOut, because placeChild subtracts the panel's pixel position.
 */
#include "editor/Panel.h"

#include "ui/DesignScale.h"

namespace cp
{

void Panel::place (juce::Rectangle<int> area, float pixelsPerUnit)
{
    designArea = area;
    scale = pixelsPerUnit;
    setBounds (qrwui::scaleDesignRect (designArea, scale));
    layOut (designArea.withZeroOrigin());
}

void Panel::placeChild (juce::Component& child, juce::Rectangle<int> designBounds)
{
    child.setBounds (qrwui::scaleDesignRect (designBounds + designArea.getPosition(), scale) - getPosition());
}

} // namespace cp
