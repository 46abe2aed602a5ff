/*
 * Keeps a slider and a parameter equal in both directions. Parameter to slider goes through
 * follow, which has to be called regularly; slider to parameter goes through the listener
 * callbacks. The following flag separates the two, so a move that came from the parameter is not
 * written back to it.
 */
#include "ui/SliderBinding.h"

namespace qrwui
{

SliderBinding::SliderBinding (juce::RangedAudioParameter& parameterToBind, juce::Slider& sliderToBind)
    : parameter (parameterToBind), slider (sliderToBind)
{
    // The functions capture the parameter and not this binding: they stay in the slider after the
    // binding is gone, so the parameter has to outlive their use.
    auto& p = parameter;
    slider.valueFromTextFunction = [&p] (const juce::String& text) { return (double) p.convertFrom0to1 (p.getValueForText (text)); };
    slider.textFromValueFunction = [&p] (double value) { return p.getText (p.convertTo0to1 ((float) value), 0); };

    // The slider's range never changes, so the parameter's range maps for it as it stands.
    const auto range = parameter.getNormalisableRange();
    juce::NormalisableRange<double> sliderRange { (double) range.start, (double) range.end,
                                                  [range] (double, double, double normalised) { return (double) range.convertFrom0to1 ((float) normalised); },
                                                  [range] (double, double, double value) { return (double) range.convertTo0to1 ((float) value); },
                                                  [range] (double, double, double value) { return (double) range.snapToLegalValue ((float) value); } };
    // The conversion functions do not carry the step size, so it is copied separately.
    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    // Needs the range set above, or the slider would limit the value to its old one. The first
    // look counts as a move, so this sets the starting value.
    follow();
    slider.addListener (this);
}

SliderBinding::~SliderBinding()
{
    slider.removeListener (this);
}

bool SliderBinding::follow()
{
    // A write from sliderValueChanged counts as a move too, so the next call returns true although
    // the slider is already there.
    if (! follower.moved())
        return false;

    // Synchronously, so that the slider's own listeners and assistive technology hear of it.
    const juce::ScopedValueSetter<bool> moving (following, true);
    slider.setValue (parameter.convertFrom0to1 (parameter.getValue()), juce::sendNotificationSync);
    return true;
}

void SliderBinding::sliderValueChanged (juce::Slider*)
{
    if (following)
        return;

    const auto value = parameter.convertTo0to1 ((float) slider.getValue());

    // Skips the host notification when the slider's value maps to what the parameter already
    // holds.
    if (parameter.getValue() != value)
        parameter.setValueNotifyingHost (value);
}

void SliderBinding::sliderDragStarted (juce::Slider*)
{
    parameter.beginChangeGesture();
}

void SliderBinding::sliderDragEnded (juce::Slider*)
{
    parameter.endChangeGesture();
}

} // namespace qrwui
