#include "state/Parameters.h"

#include <cmath>

namespace cp
{

const juce::StringArray& parameterIds()
{
    using namespace ParameterIds;
    static const juce::StringArray ids { threshold, ratio, attack, release, knee, makeup, autoMakeup, mix,
                                         sidechain, colour, output, scExternal, scListen };
    return ids;
}

namespace
{
using ValueToText = std::function<juce::String (float value, int maximumStringLength)>;

juce::String decibels (float value, int)        { return juce::String (value, 1) + " dB"; }
juce::String ratio (float value, int)           { return juce::String (value, 1) + ":1"; }
juce::String percent (float value, int)         { return juce::String (juce::roundToInt (value)) + " %"; }

juce::String milliseconds (float value, int)
{
    return (value < 10.0f ? juce::String (value, 1) : juce::String (juce::roundToInt (value))) + " ms";
}

juce::String sidechainFrequency (float value, int)
{
    return value < 20.0f ? juce::String ("Off") : juce::String (juce::roundToInt (value)) + " Hz";
}

juce::NormalisableRange<float> linearRange (float start, float end, float interval)
{
    return { start, end, interval, 1.0f };
}

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range { start, end, interval };
    range.setSkewForCentre (centre);
    return range;
}

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::String& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue, ValueToText valueToText)
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        juce::ParameterID { id, 1 }, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (valueToText))));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto& ids = parameterIds();
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    addFloatParameter (layout, ids[thresholdIndex], "Threshold", linearRange (-48.0f, 0.0f, 0.1f), -18.0f, decibels);
    addFloatParameter (layout, ids[ratioIndex], "Ratio", rangeWithCentre (1.0f, 20.0f, 0.1f, 4.0f), 3.0f, ratio);
    addFloatParameter (layout, ids[attackIndex], "Attack", rangeWithCentre (1.0f, 100.0f, 0.1f, 15.0f), 10.0f, milliseconds);
    addFloatParameter (layout, ids[releaseIndex], "Release", rangeWithCentre (20.0f, 1500.0f, 1.0f, 250.0f), 150.0f, milliseconds);
    addFloatParameter (layout, ids[kneeIndex], "Knee", linearRange (0.0f, 18.0f, 0.1f), 6.0f, decibels);
    addFloatParameter (layout, ids[makeupIndex], "Make-up", linearRange (0.0f, 24.0f, 0.1f), 0.0f, decibels);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[autoMakeupIndex], 1 }, "Auto make-up", true));
    addFloatParameter (layout, ids[mixIndex], "Mix", linearRange (0.0f, 100.0f, 1.0f), 100.0f, percent);
    addFloatParameter (layout, ids[sidechainIndex], "Side-chain HPF", linearRange (0.0f, 300.0f, 1.0f), 0.0f, sidechainFrequency);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids[colourIndex], 1 }, "Colour",
                                                              juce::StringArray { "Clean", "Warm", "Tape" }, 0));
    addFloatParameter (layout, ids[outputIndex], "Output", linearRange (-12.0f, 12.0f, 0.1f), 0.0f, decibels);

    // Added after the first release: appended, so that every earlier index and ID stays valid.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[scExternalIndex], 2 }, "External side-chain", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[scListenIndex], 2 }, "Side-chain listen", false));

    return layout;
}

} // namespace cp
