#pragma once

#include "ui/KnobSlider.h"
#include "ui/SliderBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace qrwui
{

/** A rotary knob bound to one parameter: upper-case caption on top, the knob, and an editable
    value box below it. The knob and labels are drawn by the look-and-feel (qrwui::Look).
    Double-click (or Alt-click) returns the parameter to its default. The knob shows the
    parameter's value as of its last followParameter(), which the editor calls on each tick. */
struct Knob : public juce::Component
{
    Knob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
          const juce::String& captionText, juce::Colour pointerColour);

    void resized() override;

    /** Turns the knob to the parameter's value if that has moved since the last look; true when
        it had. On the message thread. */
    bool followParameter();

    /** The value box under the knob, in design units. */
    static constexpr int textBoxWidth = 90;
    static constexpr int textBoxHeight = 18;

    KnobSlider slider;
    juce::Label label;
    std::unique_ptr<SliderBinding> binding; // after slider: destroyed first; none without a parameter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};

} // namespace qrwui
