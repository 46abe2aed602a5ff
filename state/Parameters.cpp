/*
 * Builds the list of parameter IDs and the layout of host parameters from it. Each entry of the
 * layout takes its ID from the list by ParameterIndex and adds its range, default and a function
 * that turns a value into display text. Those texts matter beyond display: the preset code takes a
 * parameter's unit from the text of its largest value, so that text must start with a number.
 */
#include "state/Parameters.h"

#include <cmath>

namespace cp
{

const juce::StringArray& parameterIds()
{
    using namespace ParameterIds;
    // The order must match ParameterIndex entry for entry, because callers look IDs up by that
    // index. Swapping two entries would attach a range and default to the wrong ID. The list is
    // built once, on the first call, so the returned reference stays valid.
    static const juce::StringArray ids { threshold, ratio, attack, release, knee, makeup, autoMakeup, mix,
                                         sidechain, colour, output, scExternal, scListen, link, channels, detector,
                                         lookahead };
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
    // The unrounded value picks the format: 9.5 gives "9.5 ms", 12.4 gives "12 ms" and exactly 10
    // gives "10 ms".
    return (value < 10.0f ? juce::String (value, 1) : juce::String (juce::roundToInt (value))) + " ms";
}

juce::String sidechainFrequency (float value, int)
{
    // Values from 0 to 19 all read "Off", though the parameter keeps the number itself. The top of
    // the range still gives "300 Hz", from which the preset code takes its unit.
    return value < 20.0f ? juce::String ("Off") : juce::String (juce::roundToInt (value)) + " Hz";
}

juce::NormalisableRange<float> linearRange (float start, float end, float interval)
{
    return { start, end, interval, 1.0f };
}

juce::NormalisableRange<float> rangeWithCentre (float start, float end, float interval, float centre)
{
    juce::NormalisableRange<float> range { start, end, interval };
    // Puts `centre` at the normalised position 0.5, so it must lie strictly between start and end.
    // For the ratio, 4 is 3/19 of the way from 1 to 20, which gives a skew of about 0.38 and
    // leaves half of a control's travel for 1 to 4.
    range.setSkewForCentre (centre);
    return range;
}

void addFloatParameter (juce::AudioProcessorValueTreeState::ParameterLayout& layout,
                        const juce::ParameterID& id, const juce::String& name,
                        juce::NormalisableRange<float> range, float defaultValue, ValueToText valueToText)
{
    // The layout takes ownership of the parameter.
    layout.add (std::make_unique<juce::AudioParameterFloat> (
        id, name, range, defaultValue,
        juce::AudioParameterFloatAttributes().withStringFromValueFunction (std::move (valueToText))));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const auto& ids = parameterIds();
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The number beside the ID is JUCE's version hint, which Audio Units use to order parameters;
    // a parameter added later needs a higher one than those before it.
    addFloatParameter (layout, { ids[thresholdIndex], 1 }, "Threshold", linearRange (-48.0f, 0.0f, 0.1f), -18.0f, decibels);
    addFloatParameter (layout, { ids[ratioIndex], 1 }, "Ratio", rangeWithCentre (1.0f, 20.0f, 0.1f, 4.0f), 3.0f, ratio);
    addFloatParameter (layout, { ids[attackIndex], 1 }, "Attack", rangeWithCentre (1.0f, 100.0f, 0.1f, 15.0f), 10.0f, milliseconds);
    addFloatParameter (layout, { ids[releaseIndex], 1 }, "Release", rangeWithCentre (20.0f, 1500.0f, 1.0f, 250.0f), 150.0f, milliseconds);
    addFloatParameter (layout, { ids[kneeIndex], 1 }, "Knee", linearRange (0.0f, 18.0f, 0.1f), 6.0f, decibels);
    addFloatParameter (layout, { ids[makeupIndex], 1 }, "Make-up", linearRange (0.0f, 24.0f, 0.1f), 0.0f, decibels);
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[autoMakeupIndex], 1 }, "Auto make-up", true));
    addFloatParameter (layout, { ids[mixIndex], 1 }, "Mix", linearRange (0.0f, 100.0f, 1.0f), 100.0f, percent);
    addFloatParameter (layout, { ids[sidechainIndex], 1 }, "Side-chain HPF", linearRange (0.0f, 300.0f, 1.0f), 0.0f, sidechainFrequency);
    // The value is a position in this list, normalised to 0, 0.5 and 1 for three names. Inserting
    // or reordering names changes what a stored position selects, and renaming one stops preset
    // files that hold the old name from matching.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids[colourIndex], 1 }, "Colour",
                                                              juce::StringArray { "Clean", "Warm", "Tape" }, 0));
    addFloatParameter (layout, { ids[outputIndex], 1 }, "Output", linearRange (-12.0f, 12.0f, 0.1f), 0.0f, decibels);

    // Added after the first release: appended, so that every earlier index and ID stays valid.
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[scExternalIndex], 2 }, "External side-chain", false));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ids[scListenIndex], 2 }, "Side-chain listen", false));

    addFloatParameter (layout, { ids[linkIndex], 3 }, "Stereo link", linearRange (0.0f, 100.0f, 1.0f), 100.0f, percent);
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids[channelsIndex], 3 }, "Channels",
                                                              juce::StringArray { "Stereo", "Mid-Side" }, 0));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ids[detectorIndex], 3 }, "Detector",
                                                              juce::StringArray { "Peak", "RMS" }, 0));
    addFloatParameter (layout, { ids[lookaheadIndex], 3 }, "Lookahead", linearRange (0.0f, maximumLookaheadMs, 0.1f), 0.0f,
                       milliseconds);

    return layout;
}

} // namespace cp
