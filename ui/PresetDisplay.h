#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace qrwui
{

/** The amber preset name plate: the name between a left and a right arrow.

    It knows nothing about presets. A press on an arrow (the outer 28 design units at either end) calls
    onStep with -1 or +1, a press between the arrows calls onClick. The owner writes
    presetName and calls repaint. */
struct PresetDisplay : public juce::Component
{
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onStep;
    std::function<void()> onClick;
    juce::String presetName { "Init" };

    static constexpr int arrowZoneWidth = 28;

    JUCE_LEAK_DETECTOR (PresetDisplay)
};

} // namespace qrwui
