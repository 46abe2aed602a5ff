/*
 * Builds one widget for each entry of Controls::table in the requested rows and stores it at its
 * table index, in knobs or in switches; other indices stay null in both. The remaining methods
 * walk the table by that index and skip the nulls, so table order decides both child order and
 * left-to-right position.
 */
#include "editor/ControlRows.h"

#include "ui/Palette.h"

#include <algorithm>
#include <vector>

namespace cp
{

namespace
{
/** A switch's caption, gap and buttons. */
constexpr int switchHeight = 46;
} // namespace

ControlRows::ControlRows (juce::AudioProcessorValueTreeState& parameters, std::initializer_list<Controls::Row> rows)
{
    for (size_t i = 0; i < Controls::table.size(); ++i)
    {
        const auto& control = Controls::table[i];

        if (std::find (rows.begin(), rows.end(), control.row) == rows.end())
            continue;

        if (control.isKnob())
        {
            knobs[i] = std::make_unique<qrwui::Knob> (parameters, control.parameterId, control.caption,
                                                      control.highlighted ? qrwui::Palette::accent : qrwui::Palette::pointer);
            knobs[i]->slider.setTitle (control.title);
            knobs[i]->slider.keySteps = control.keySteps;
        }
        else
        {
            switches[i] = std::make_unique<qrwui::Switch> (parameters, control.parameterId,
                                                           juce::StringArray::fromTokens (control.labels, "|", {}), control.caption);
            switches[i]->setTitle (control.title);

            if (control.highlighted)
                switches[i]->setLitColour (qrwui::Palette::red);
        }
    }
}

bool ControlRows::followParameters()
{
    auto moved = false;

    for (size_t i = 0; i < Controls::table.size(); ++i)
    {
        // The call stands left of ||, so it runs even after an earlier control has moved; the
        // other way round, later controls would keep showing old values.
        if (knobs[i] != nullptr)
            moved = knobs[i]->followParameter() || moved;

        if (switches[i] != nullptr)
            moved = switches[i]->followParameter() || moved;
    }

    return moved;
}

void ControlRows::addTo (Panel& panel)
{
    for (size_t i = 0; i < Controls::table.size(); ++i)
        if (auto* control = find (i))
            panel.addAndMakeVisible (control);
}

void ControlRows::layOut (Panel& panel, Controls::Row row, juce::Rectangle<int> area, int knobMargin)
{
    std::vector<size_t> members;
    int switchWidths = 0;

    for (size_t i = 0; i < Controls::table.size(); ++i)
        if (Controls::table[i].row == row && find (i) != nullptr)
        {
            members.push_back (i);
            switchWidths += Controls::table[i].designWidth;
        }

    const auto count = (int) members.size();
    // Space between controls of fixed width: 70, 150 and 70 in an area 310 wide give (310 - 290) /
    // 2 = 10. A lone control gets 0, which also avoids a division by zero.
    const auto gap = count > 1 ? (area.getWidth() - switchWidths) / (count - 1) : 0;
    const auto slotWidth = count > 0 ? area.getWidth() / count : 0;

    for (size_t k = 0; k < members.size(); ++k)
    {
        const auto& control = Controls::table[members[k]];
        auto& component = *find (members[k]);

        // A switch is as tall as its caption and buttons, centred in a taller row.
        const auto fitted = [&control] (juce::Rectangle<int> slot)
        {
            return control.isKnob() ? slot : slot.withSizeKeepingCentre (slot.getWidth(), std::min (slot.getHeight(), switchHeight));
        };

        // Each placement shrinks area. The last fixed-width control is cut from the right, so
        // pixels lost in rounding the gap fall before it and its edge meets the row's end.
        if (control.isKnob() && control.designWidth == 0)
            panel.placeChild (component, area.removeFromLeft (slotWidth).reduced (knobMargin, 0));
        else if (k + 1 == members.size())
            panel.placeChild (component, fitted (area.removeFromRight (control.designWidth)));
        else
        {
            panel.placeChild (component, fitted (area.removeFromLeft (control.designWidth)));
            area.removeFromLeft (gap);
        }
    }
}

juce::Component* ControlRows::find (size_t index) const noexcept
{
    // An index holds a knob or a switch, not both, so without a knob the answer is the switch or
    // null.
    if (knobs[index] != nullptr)
        return knobs[index].get();

    return switches[index].get();
}

juce::Component* ControlRows::findFocusTarget (size_t index) const noexcept
{
    // A knob takes keys through the slider inside it, a switch directly.
    if (knobs[index] != nullptr)
        return &knobs[index]->slider;

    return switches[index].get();
}

} // namespace cp
