#pragma once

#include "ui/KnobSlider.h"

#include <juce_core/juce_core.h>

#include <array>

namespace cp
{

/** The editor's knobs and switches, each described once: the parameter it works, the caption
    printed on the panel, the title a screen reader speaks and, for a knob, how far a key press
    moves it (a few presses make a musical change, Shift refines it, Page Up and Down make a big
    one). The editor builds them in this order, which is also the order of its children. */
namespace Controls
{
    /** The knobs: the top row, then the bottom row. */
    enum KnobIndex
    {
        threshold, ratio, attack, release,
        knee, makeup, mix, sidechain, output,
        numKnobs
    };

    struct KnobRow
    {
        const char* parameterId;
        const char* caption;
        const char* title;
        qrwui::KnobSlider::KeySteps keySteps;
        bool accent; ///< the knob's pointer in the accent colour
    };

    inline const std::array<KnobRow, numKnobs> knobs { {
        { "cp_threshold", "Threshold", "Threshold", { 1.0, 0.1, 6.0 }, false },
        { "cp_ratio", "Ratio", "Ratio", { 0.5, 0.1, 2.0 }, false },
        { "cp_attack", "Attack", "Attack", { 1.0, 0.1, 10.0 }, false },
        { "cp_release", "Release", "Release", { 10.0, 1.0, 100.0 }, false },
        { "cp_knee", "Knee", "Knee", { 1.0, 0.1, 3.0 }, false },
        { "cp_makeup", "Make-up", "Make-up", { 0.5, 0.1, 3.0 }, false },
        { "cp_mix", "Mix", "Mix", { 5.0, 1.0, 25.0 }, true },
        { "cp_sidechain", "SC HPF", "Side-chain high-pass", { 10.0, 1.0, 50.0 }, false },
        { "cp_output", "Output", "Output", { 0.5, 0.1, 3.0 }, false },
    } };

    /** The switches: the colour selector, then the make-up row. */
    enum SwitchIndex
    {
        colour, autoGain, externalKey, listen,
        numSwitches
    };

    struct SwitchRow
    {
        const char* parameterId;
        const char* labels; ///< the buttons' labels, separated by '|'
        const char* caption;
        const char* title;
    };

    inline const std::array<SwitchRow, numSwitches> switches { {
        { "cp_color", "CLEAN|WARM|TAPE", "Colour", "Colour" },
        { "cp_auto", "AUTO GAIN", "Make-up", "Auto gain" },
        { "cp_sc_external", "EXT KEY", "Side-chain", "External key" },
        { "cp_sc_listen", "LISTEN", "Monitor", "Listen" },
    } };
} // namespace Controls

} // namespace cp
