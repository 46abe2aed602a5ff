#pragma once

#include "editor/Controls.h"
#include "editor/Panel.h"
#include "ui/Knob.h"
#include "ui/Switch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <initializer_list>
#include <memory>

namespace cp
{

/** The knobs and switches of some rows of the control table, built as the table describes them
    and laid out in its order: the part of the table that one panel shows. */
class ControlRows
{
public:
    ControlRows (juce::AudioProcessorValueTreeState& parameters, std::initializer_list<Controls::Row> rows);

    /** Makes every control a visible child of `panel`, in table order. */
    void addTo (Panel& panel);

    /** Lays out the controls of `row` in `area` of `panel`, in table order: knobs in equal slots
        with `knobMargin` on either side; switches, and knobs that have a width, spread from end to
        end, switches centred in the row's height. */
    void layOut (Panel& panel, Controls::Row row, juce::Rectangle<int> area, int knobMargin);

    /** The control of table row `index`, and what takes its keyboard focus: nullptr for a row
        that is not built here. */
    juce::Component* find (size_t index) const noexcept;
    juce::Component* findFocusTarget (size_t index) const noexcept;

    /** Every control shows its parameter's value as it is now; true when any had moved. On the
        message thread, on the editor's tick. */
    bool followParameters();

private:
    std::array<std::unique_ptr<qrwui::Knob>, Controls::table.size()> knobs;
    std::array<std::unique_ptr<qrwui::Switch>, Controls::table.size()> switches;
};

} // namespace cp
