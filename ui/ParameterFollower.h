#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>

namespace qrwui
{

/** What a control last saw of its parameter's value, so that it can follow the parameter by
    looking at it on the editor's tick instead of listening to it.

    A listener hears a host's automation on the audio thread, and the only way on from there to
    the message thread is to post a message: a system call inside the host's block, for every
    control that moved. Looking costs the audio thread nothing; a control shows a change at the
    next tick instead of at once. */
class ParameterFollower
{
public:
    explicit ParameterFollower (const juce::AudioProcessorParameter& parameterToFollow) noexcept
        : parameter (parameterToFollow)
    {
    }

    /** True when the parameter's value is not the one the last call saw, and on the first call. */
    bool moved() noexcept
    {
        const auto value = parameter.getValue();

        if (value == seen)
            return false;

        seen = value;
        return true;
    }

private:
    const juce::AudioProcessorParameter& parameter;
    float seen = std::numeric_limits<float>::quiet_NaN(); // equal to no value: the first look moves
};

} // namespace qrwui
