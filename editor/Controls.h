#pragma once

#include "state/Parameters.h"
#include "ui/KnobSlider.h"

#include <array>
#include <cstring>

namespace cp
{

/** The editor's knobs and switches, each described once, in the order Tab visits them: the
    parameter it works, the row it sits in, the caption printed on the panel, the title a screen
    reader speaks and, for a knob, how far a key press moves it (a few presses make a musical
    change, Shift refines it, Page Up and Down make a big one), for a switch its buttons' labels.
    The editor builds them from this table and lays each row out in table order: adding a control
    is adding a row here. */
namespace Controls
{
    enum class Row
    {
        colour,      ///< the meter panel, under the meters: one switch across it
        makeup,      ///< the meter panel's last row: the first and last switch at its ends, the rest centred
        topKnobs,    ///< the control panel's upper row
        bottomKnobs, ///< the control panel's lower row
        expertStereo, ///< the expert drawer's left half: how the channels are detected together
        expertTime    ///< its right half: what the detector measures, and how early
    };

    /** Whether a row lies in the expert drawer, which the EXPERT switch opens. */
    constexpr bool isExpert (Row row) noexcept { return row == Row::expertStereo || row == Row::expertTime; }

    struct Control
    {
        const char* parameterId;
        Row row;
        const char* caption;
        const char* title;
        const char* labels = nullptr;         ///< a switch's buttons, separated by '|'; none for a knob
        qrwui::KnobSlider::KeySteps keySteps; ///< a knob's steps for the keys
        int designWidth = 0;                  ///< a switch's width in its row; a knob's, in a row it shares with switches
        bool highlighted = false;             ///< a knob's pointer in the accent colour; a switch lit red

        bool isKnob() const noexcept { return labels == nullptr; }
    };

    inline const std::array table {
        Control { ParameterIds::colour, Row::colour, "Colour", "Colour", "CLEAN|WARM|TAPE", {}, 302 },
        Control { ParameterIds::scExternal, Row::makeup, "Side-chain", "External key", "EXT KEY", {}, 70 },
        Control { ParameterIds::autoMakeup, Row::makeup, "Make-up", "Auto gain", "AUTO GAIN", {}, 150 },
        // While LISTEN is lit the output is not the processed signal: it lights red, not amber.
        Control { ParameterIds::scListen, Row::makeup, "Monitor", "Listen", "LISTEN", {}, 70, true },
        Control { ParameterIds::threshold, Row::topKnobs, "Threshold", "Threshold", nullptr, { 1.0, 0.1, 6.0 } },
        Control { ParameterIds::ratio, Row::topKnobs, "Ratio", "Ratio", nullptr, { 0.5, 0.1, 2.0 } },
        Control { ParameterIds::attack, Row::topKnobs, "Attack", "Attack", nullptr, { 1.0, 0.1, 10.0 } },
        Control { ParameterIds::release, Row::topKnobs, "Release", "Release", nullptr, { 10.0, 1.0, 100.0 } },
        Control { ParameterIds::knee, Row::bottomKnobs, "Knee", "Knee", nullptr, { 1.0, 0.1, 3.0 } },
        Control { ParameterIds::makeup, Row::bottomKnobs, "Make-up", "Make-up", nullptr, { 0.5, 0.1, 3.0 } },
        Control { ParameterIds::mix, Row::bottomKnobs, "Mix", "Mix", nullptr, { 5.0, 1.0, 25.0 }, 0, true },
        Control { ParameterIds::sidechain, Row::bottomKnobs, "SC HPF", "Side-chain high-pass", nullptr, { 10.0, 1.0, 50.0 } },
        Control { ParameterIds::output, Row::bottomKnobs, "Output", "Output", nullptr, { 0.5, 0.1, 3.0 } },
        Control { ParameterIds::channels, Row::expertStereo, "Channels", "Channels", "STEREO|MID-SIDE", {}, 200 },
        Control { ParameterIds::link, Row::expertStereo, "Link", "Stereo link", nullptr, { 10.0, 1.0, 25.0 }, 100 },
        Control { ParameterIds::detector, Row::expertTime, "Detector", "Detector", "PEAK|RMS", {}, 140 },
        Control { ParameterIds::lookahead, Row::expertTime, "Lookahead", "Lookahead", nullptr, { 1.0, 0.1, 5.0 }, 100 },
    };

    /** The row of the control that works `parameterId` (which must have one). */
    inline const Control& forParameter (const char* parameterId)
    {
        for (const auto& control : table)
            if (std::strcmp (control.parameterId, parameterId) == 0)
                return control;

        jassertfalse;
        return table.front();
    }

} // namespace Controls

} // namespace cp
