#pragma once

#include "ui/ParameterFollower.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** Binds a slider to a parameter as JUCE's slider attachment does (the parameter's range, steps
    and texts; a drag is one change gesture; a typed or stepped value one write), except that the
    slider follows the parameter by looking (ParameterFollower) on each call of follow() rather
    than by listening on whichever thread changes it. Written here because the attachment's
    listener posts a message from the audio thread whenever a host automates the parameter.

    Everything here runs on the message thread. */
class SliderBinding : private juce::Slider::Listener
{
public:
    SliderBinding (juce::RangedAudioParameter& parameter, juce::Slider& slider);
    ~SliderBinding() override;

    /** Moves the slider to the parameter's value when that has changed since the last look;
        true when it had. */
    bool follow();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;

    juce::RangedAudioParameter& parameter;
    juce::Slider& slider;
    ParameterFollower follower { parameter };
    bool following = false; ///< the slider is being moved to the parameter: nothing to write back

    JUCE_DECLARE_NON_COPYABLE (SliderBinding)
};

} // namespace qrwui
