#pragma once

#include "ui/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace qrwui
{

/** A row of push buttons under an upper-case caption, bound to one parameter.

    With several options it selects a choice parameter: the button whose index is the
    parameter's value is lit. With one option it toggles a boolean parameter. A click only
    writes the parameter, inside a change gesture; the buttons are relit from the parameter's
    value by followParameter(), which the editor calls on each tick, so they also follow
    automation, presets and state restores. */
struct Switch : public juce::Component
{
    Switch (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
            const juce::StringArray& options, const juce::String& captionText);

    void resized() override;

    /** Relights the buttons if the parameter has moved since the last look; true when it had.
        On the message thread. */
    bool followParameter();

    /** Lights the buttons in `colour` instead of amber: for a switch whose On is a warning. */
    void setLitColour (juce::Colour colour);

    bool keyPressed (const juce::KeyPress& key) override;
    void paintOverChildren (juce::Graphics& g) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /** Selects option `index` (clamped), or toggles a one-option switch, as one host gesture. */
    void select (int index);

    /** The option the parameter selects now (for a toggle: 1 when on). */
    int getSelectedIndex() const;

    juce::AudioProcessorValueTreeState& state;
    juce::String paramId;
    juce::Label label;
    juce::OwnedArray<juce::TextButton> buttons;

private:
    void buttonClicked (int index);

    /** Lights the buttons from the parameter's current value. */
    void updateButtons();

    std::optional<ParameterFollower> follower; ///< none without a parameter

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Switch)
};

} // namespace qrwui
