/*
 * Pins down what a host and a user see of the processor's parameters: their order, ids, ranges and
 * defaults, the text shown for a value, and how knob travel and typed text turn into values. Each
 * test builds its own Processor, so a value set in one never reaches another. Plain values, in the
 * parameter's own unit, go in by id and are read back through apvts; knob positions run from 0 to
 * 1 and are converted first. The expected values are written out as literals, so a change to a
 * parameter has to be made here too.
 */
#include "plugin/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

namespace cp
{
namespace
{

// What is expected of one parameter, in plain units. Rows that leave out the version hint get 1.
struct ParameterRow { const char* id; const char* name; float minimum, maximum, defaultValue; int versionHint = 1; };

TEST (Parameters, HostSeesTheParametersInIndexOrderWithTheirDefaults)
{
    // A row's position is the parameter's index, so a new parameter goes at the end with a higher
    // version hint. JUCE's Audio Unit wrapper sorts by that hint first, and a low one would move a
    // late parameter in among the early ones.
    const ParameterRow table[] {
        { "cp_threshold", "Threshold", -48.0f, 0.0f, -18.0f },
        { "cp_ratio", "Ratio", 1.0f, 20.0f, 3.0f },
        { "cp_attack", "Attack", 1.0f, 100.0f, 10.0f },
        { "cp_release", "Release", 20.0f, 1500.0f, 150.0f },
        { "cp_knee", "Knee", 0.0f, 18.0f, 6.0f },
        { "cp_makeup", "Make-up", 0.0f, 24.0f, 0.0f },
        { "cp_auto", "Auto make-up", 0.0f, 1.0f, 1.0f },
        { "cp_mix", "Mix", 0.0f, 100.0f, 100.0f },
        { "cp_sidechain", "Side-chain HPF", 0.0f, 300.0f, 0.0f },
        { "cp_color", "Colour", 0.0f, 2.0f, 0.0f },
        { "cp_output", "Output", -12.0f, 12.0f, 0.0f },
        { "cp_sc_external", "External side-chain", 0.0f, 1.0f, 0.0f, 2 }, // appended later: every
        { "cp_sc_listen", "Side-chain listen", 0.0f, 1.0f, 0.0f, 2 },     // earlier index stays
        { "cp_link", "Stereo link", 0.0f, 100.0f, 100.0f, 3 },
        { "cp_channels", "Channels", 0.0f, 1.0f, 0.0f, 3 },
        { "cp_detector", "Detector", 0.0f, 1.0f, 0.0f, 3 },
        { "cp_lookahead", "Lookahead", 0.0f, 10.0f, 0.0f, 3 },
    };

    Processor processor;
    const auto& parameters = processor.getParameters();
    // Both sizes must match before the loop indexes the lists by row. A parameter added without a
    // row here stops the test.
    ASSERT_EQ (parameters.size(), (int) std::size (table));
    ASSERT_EQ (parameterIds().size(), (int) std::size (table));

    for (int i = 0; i < (int) std::size (table); ++i)
    {
        const auto& row = table[i];
        // The host's list holds base class pointers; the range and the conversions belong to
        // RangedAudioParameter.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameterIds()[i], row.id);
        EXPECT_EQ (parameter->getParameterID(), row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        EXPECT_EQ (parameter->getNormalisableRange().start, row.minimum) << row.id;
        EXPECT_EQ (parameter->getNormalisableRange().end, row.maximum) << row.id;
        // The raw value is in plain units, not 0 to 1: the threshold reads -18 here, where its
        // normalised value is (-18 + 48) / 48 = 0.625. Nothing has been set yet, so this is the
        // default.
        EXPECT_EQ (processor.apvts.getRawParameterValue (row.id)->load(), row.defaultValue) << row.id;
        // The text already carries the unit, as ValueText checks. A host that adds the label to
        // the text would otherwise show "-18.0 dB dB".
        EXPECT_EQ (parameter->getLabel(), "") << row.id;
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_EQ (parameter->getVersionHint(), row.versionHint) << row.id;
    }
}

// `value` is in plain units, and `text` must match to the character.
struct TextCase { const char* id; float value; const char* text; };
std::ostream& operator<< (std::ostream& os, const TextCase& c) { return os << c.id << "=" << c.value; }


class ValueText : public testing::TestWithParam<TextCase> {};

TEST_P (ValueText, ShowsTheUnitInTheText)
{
    Processor processor;
    const auto& c = GetParam();
    test::setParameter (processor, c.id, c.value);
    EXPECT_EQ (processor.apvts.getParameter (c.id)->getCurrentValueAsText(), c.text);
}

// Covers the places where the format changes. Times have one decimal below 10 ms and none from
// there on, with halves going to the even number: 10.5 gives 10, 11.5 gives 12. The side-chain
// filter reads "Off" up to 19 and shows its frequency from 20.
INSTANTIATE_TEST_SUITE_P (EveryKind, ValueText, testing::Values (
    TextCase { "cp_threshold", -18.0f, "-18.0 dB" },
    TextCase { "cp_threshold", -48.0f, "-48.0 dB" },
    TextCase { "cp_threshold", 0.0f, "0.0 dB" },
    TextCase { "cp_output", -12.0f, "-12.0 dB" },
    TextCase { "cp_output", 12.0f, "12.0 dB" },
    TextCase { "cp_knee", 6.0f, "6.0 dB" },
    TextCase { "cp_makeup", 24.0f, "24.0 dB" },
    TextCase { "cp_ratio", 1.0f, "1.0:1" },
    TextCase { "cp_ratio", 3.0f, "3.0:1" },
    TextCase { "cp_ratio", 20.0f, "20.0:1" },
    TextCase { "cp_attack", 1.0f, "1.0 ms" },
    TextCase { "cp_attack", 9.9f, "9.9 ms" },
    TextCase { "cp_attack", 10.0f, "10 ms" },
    TextCase { "cp_attack", 10.5f, "10 ms" },
    TextCase { "cp_attack", 11.5f, "12 ms" },
    TextCase { "cp_release", 20.0f, "20 ms" },
    TextCase { "cp_release", 1500.0f, "1500 ms" },
    TextCase { "cp_mix", 0.0f, "0 %" },
    TextCase { "cp_mix", 100.0f, "100 %" },
    TextCase { "cp_sidechain", 0.0f, "Off" },
    TextCase { "cp_sidechain", 19.0f, "Off" },
    TextCase { "cp_sidechain", 20.0f, "20 Hz" },
    TextCase { "cp_sidechain", 300.0f, "300 Hz" },
    TextCase { "cp_auto", 1.0f, "On" },
    TextCase { "cp_auto", 0.0f, "Off" },
    TextCase { "cp_color", 0.0f, "Clean" },
    TextCase { "cp_color", 1.0f, "Warm" },
    TextCase { "cp_color", 2.0f, "Tape" },
    TextCase { "cp_link", 50.0f, "50 %" },
    TextCase { "cp_channels", 0.0f, "Stereo" },
    TextCase { "cp_channels", 1.0f, "Mid-Side" },
    TextCase { "cp_detector", 0.0f, "Peak" },
    TextCase { "cp_detector", 1.0f, "RMS" },
    TextCase { "cp_lookahead", 0.0f, "0.0 ms" },
    TextCase { "cp_lookahead", 5.0f, "5.0 ms" },
    TextCase { "cp_lookahead", 10.0f, "10 ms" }));

// `plainAtHalf` is the plain value expected at knob position 0.5.
struct MidpointCase { const char* id; float plainAtHalf; };
std::ostream& operator<< (std::ostream& os, const MidpointCase& c) { return os << c.id; }


class SkewMidpoint : public testing::TestWithParam<MidpointCase> {};

TEST_P (SkewMidpoint, HalfOfTheKnobTravelGivesTheCentre)
{
    Processor processor;
    const auto& c = GetParam();
    EXPECT_NEAR (processor.apvts.getParameter (c.id)->convertFrom0to1 (0.5f), c.plainAtHalf, 1e-3f);
}

// The first three are skewed to give low values more travel: the plain middle of the ratio's 1 to
// 20 would be 10.5, not 4, and that of the release 760, not 250. The rest are linear, so half is
// the middle of the range: (-48 + 0) / 2 = -24.
INSTANTIATE_TEST_SUITE_P (SkewedAndLinear, SkewMidpoint, testing::Values (
    MidpointCase { "cp_ratio", 4.0f },
    MidpointCase { "cp_attack", 15.0f },
    MidpointCase { "cp_release", 250.0f },
    MidpointCase { "cp_threshold", -24.0f },
    MidpointCase { "cp_mix", 50.0f },
    MidpointCase { "cp_sidechain", 150.0f }));

TEST (Parameters, SnapToTheirStepAndParseTypedText)
{
    Processor processor;
    auto* attack = processor.apvts.getParameter ("cp_attack");
    auto* sidechain = processor.apvts.getParameter ("cp_sidechain");
    auto* release = processor.apvts.getParameter ("cp_release");

    // Parsing gives a normalised value, so it is converted back to milliseconds. That trip through
    // the skew may round, hence the comparison within a few float steps.
    EXPECT_FLOAT_EQ (attack->convertFrom0to1 (attack->getValueForText ("25 ms")), 25.0f);
    EXPECT_EQ (sidechain->convertFrom0to1 (sidechain->getValueForText ("Off")), 0.0f);

    // The stored value itself snaps to whole milliseconds, not just its text, so what is shown is
    // what is in use.
    test::setParameter (processor, "cp_release", 123.4f);
    EXPECT_EQ (processor.apvts.getRawParameterValue ("cp_release")->load(), 123.0f);
    EXPECT_EQ (release->getCurrentValueAsText(), "123 ms");
}

} // namespace
} // namespace cp
