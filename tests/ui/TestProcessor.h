/*
 * Gives widget tests a processor with real parameters to bind to, and a listener that records what
 * a host would be told about them. A test sets a plain value through the host-notifying path, lets
 * the widget act, then reads the plain value back or inspects the recorded events. The log
 * receives nothing until it is added to the processor, and it must be removed before it is
 * destroyed.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <string>
#include <vector>

namespace qrwui::test
{

/** A silent processor whose parameter tree holds one parameter of each kind the kit binds to:
    "level" (-48 ... 0 dB, default -18), "colour" (choice of three), "auto" (bool, default on)
    and "position" (0 ... 4, continuous, for checking how selectors round). */
class TestProcessor final : public juce::AudioProcessor
{
public:
    // The null argument means the parameter tree works without an undo manager. The layout
    // function is static because it runs while this object is still being built.
    TestProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo())),
          apvts (*this, nullptr, "TEST", createLayout())
    {
    }

    /** Sets a parameter to a plain value, as the host does. */
    void set (const juce::String& id, float plainValue)
    {
        // The parameter expects a normalised value, so a plain 2.0 on "position" is passed on as 2
        // / 4 = 0.5. An unknown id yields a null pointer here, so `id` must name a parameter from
        // createLayout().
        auto* parameter = apvts.getParameter (id);
        jassert (parameter != nullptr);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // The raw value is an atomic in plain units, not 0 to 1: the last "colour" choice reads 2.0.
    // The id must exist, as the pointer is dereferenced at once.
    float get (const juce::String& id) const { return apvts.getRawParameterValue (id)->load(); }

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    // Overriding this version alone would hide the base class's double-precision overload; the
    // using-declaration above keeps it visible.
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.clear(); }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState apvts;

private:
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        const auto decibels = juce::AudioParameterFloatAttributes().withStringFromValueFunction (
            [] (float value, int) { return juce::String (value, 1) + " dB"; });

        // The float ranges have no step size, so "position" keeps fractions such as 0.49 instead
        // of snapping to whole numbers.
        return { std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level",
                                                              juce::NormalisableRange<float> (-48.0f, 0.0f), -18.0f, decibels),
                 std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "colour", 1 }, "Colour",
                                                               juce::StringArray { "Clean", "Warm", "Tape" }, 0),
                 std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "auto", 1 }, "Auto", true),
                 std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "position", 1 }, "Position",
                                                              juce::NormalisableRange<float> (0.0f, 4.0f), 0.0f) };
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestProcessor)
};

/** What the host hears of a processor's parameters: gesture starts and ends and value changes. */
struct HostLog : public juce::AudioProcessorListener
{
    // `newValue` is normalised: setting "colour" to its last choice records 1.0, not 2.0. The
    // parameter index is dropped, so a log cannot tell two parameters apart.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float newValue) override
    {
        events.push_back ("change");
        values.push_back (newValue);
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { events.push_back ("begin"); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { events.push_back ("end"); }

    // `values` grows only on a change, so after begin, change, end there are three events but one
    // value.
    std::vector<std::string> events;
    std::vector<float> values;
};

} // namespace qrwui::test
