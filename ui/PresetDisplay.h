#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** The amber preset name plate: the name between a left and a right arrow.

    It knows nothing about presets. A press on an arrow (the outer 28 design units at either end) calls
    onStep with -1 or +1, a press between the arrows calls onClick. The owner writes
    presetName and calls repaint.

    From the keyboard: Left and Right step, Space and Enter open (onClick). Assistive technology
    reads it as "Preset" with the name as its value and can open it, and finds the two arrows as
    the buttons "Previous preset" and "Next preset". */
struct PresetDisplay : public juce::Component
{
    PresetDisplay();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    std::function<void (int)> onStep;
    std::function<void()> onClick;
    juce::String presetName { "Init" };

    static constexpr int arrowZoneWidth = 28;

private:
    /** An arrow as assistive technology sees it: a button over its zone. Mouse presses go
        through it to the plate. */
    struct Arrow : public juce::Component
    {
        Arrow (PresetDisplay& owner, int direction);
        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

        PresetDisplay& plate;
        int step;
    };

    Arrow previous { *this, -1 };
    Arrow next { *this, +1 };

    JUCE_LEAK_DETECTOR (PresetDisplay)
};

} // namespace qrwui
