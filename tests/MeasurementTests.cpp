// The user's guide's figures stay true to the code: every measurement is made again and compared
// with the CSV files the figures are drawn from, and the figures' worked values are asserted.

#include "tools/Measurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#ifndef QRW_PLOTS_DIR
 #error "QRW_PLOTS_DIR must name the folder that holds the figures' CSV files"
#endif

namespace cp::measure
{
namespace
{

/** Measured once for every test here: a few seconds of audio per figure. */
const std::map<juce::String, Table>& measured()
{
    static const auto tables = []
    {
        std::map<juce::String, Table> byName;

        for (auto& table : all())
            byName[table.name] = std::move (table);

        return byName;
    }();

    return tables;
}

const Table& figure (const juce::String& name) { return measured().at (name); }

/** The value of `column` in the first row whose first column is `x`. */
double at (const Table& table, const juce::String& column, double x)
{
    const auto index = (size_t) table.columns.indexOf (column);

    for (const auto& row : table.rows)
        if (std::abs (row[0] - x) < 1.0e-9)
            return row[index];

    ADD_FAILURE() << table.name << " has no row at " << x;
    return 0.0;
}

//==============================================================================
/** How closely a fresh measurement must match the committed one: closer than any real change of
    the signal path, looser than a compiler's or a CPU's rounding. Levels below `floorDb` are
    noise: there it is enough that both stay below it. */
struct Tolerance
{
    double decibels;
    double floorDb;
};

Tolerance toleranceFor (const juce::String& name)
{
    if (name.contains ("spectrum"))
        return { 0.5, -120.0 };

    if (name == "colour-harmonics" || name == "alias-products")
        return { 0.5, -130.0 };

    return { 0.02, -1000.0 };
}

TEST (Figures, MatchTheCommittedMeasurements)
{
    const juce::File folder (QRW_PLOTS_DIR);

    for (const auto& [name, fresh] : measured())
    {
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name + ".csv");
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName() << ": run qrw-measure and plot-figures.py";

        const auto committed = fromCsv (name, file.loadFileAsString());
        ASSERT_EQ (committed.columns, fresh.columns);
        ASSERT_EQ (committed.rows.size(), fresh.rows.size());

        const auto tolerance = toleranceFor (name);
        const auto isSpectrum = name.contains ("spectrum");
        int differences = 0;

        for (size_t r = 0; r < fresh.rows.size(); ++r)
        {
            for (size_t c = 0; c < (size_t) fresh.columns.size(); ++c)
            {
                const auto expected = committed.rows[r][c], actual = fresh.rows[r][c];

                // A spectrum's bands are drawn at their strongest bin, which in noise may move.
                if (isSpectrum && c == 0)
                    continue;

                const auto matches = expected <= tolerance.floorDb ? actual <= tolerance.floorDb + 10.0
                                                                   : std::abs (actual - expected) <= tolerance.decibels;

                if (! matches && ++differences <= 5)
                    ADD_FAILURE() << fresh.columns[(int) c] << " at " << fresh.rows[r][0] << ": committed " << expected << ", measured " << actual;
            }
        }

        EXPECT_EQ (differences, 0) << "the figure no longer shows what the code does: run qrw-measure and plot-figures.py";
    }
}

//==============================================================================
TEST (Figures, TheCurvesSlopeAboveTheKneeIsOneOverTheRatio)
{
    const auto& curve = figure ("static-curve");

    for (const auto& [column, ratio] : std::map<juce::String, double> {
             { "knee0_r4", 4.0 }, { "knee6_r4", 4.0 }, { "knee12_r4", 4.0 }, { "r1.5_knee6", 1.5 },
             { "r2_knee6", 2.0 }, { "r10_knee6", 10.0 }, { "r20_knee6", 20.0 } })
    {
        const auto slope = (at (curve, column, 0.0) - at (curve, column, -10.0)) / 10.0;
        EXPECT_NEAR (slope, 1.0 / ratio, 0.002) << column;
        EXPECT_NEAR (at (curve, column, -50.0), -50.0, 0.01) << column << ": untouched below the knee";
    }
}

TEST (Figures, TheKneeIsCentredOnTheThreshold)
{
    // Threshold -30 dB at 4:1 (slope -3/4 in gain): a knee of width w starts at -30 - w/2, where
    // the gain is still 0, reduces by (3/4) w / 8 at the threshold, and meets the straight line
    // at -30 + w/2.
    const auto& curve = figure ("static-curve");

    for (const auto& [column, knee] : std::map<juce::String, double> { { "knee0_r4", 0.0 }, { "knee6_r4", 6.0 }, { "knee12_r4", 12.0 } })
    {
        SCOPED_TRACE (column);
        EXPECT_NEAR (at (curve, column, -30.0 - knee / 2.0), -30.0 - knee / 2.0, 0.01);
        EXPECT_NEAR (at (curve, column, -30.0), -30.0 - 0.75 * knee / 8.0, 0.01);
        EXPECT_NEAR (at (curve, column, -30.0 + knee / 2.0), -30.0 + knee / 2.0 / 4.0, 0.01);
    }
}

TEST (Figures, StepResponsesTravel63PercentWithinTheSetAttackAndReleaseTimes)
{
    // The envelope moves toward its target as a one-pole filter with the set time as its time
    // constant, one step per millisecond: after exactly the set time it has covered 1 - 1/e
    // (63.2 %) of its way. So 63 % is reached within the set time, and well after half of it.
    const auto& step = figure ("step-response");
    const auto times = step.column ("time_ms");
    constexpr double stepUp = 200.0, stepDown = 1700.0, travelDb = 15.0;

    for (const auto& pair : stepBallistics())
    {
        SCOPED_TRACE (pair.column);
        const auto gains = step.column (pair.column);
        double attackReached = -1.0, releaseReached = -1.0;

        for (size_t i = 0; i < times.size(); ++i)
        {
            if (attackReached < 0.0 && times[i] > stepUp && gains[i] <= -0.63 * travelDb)
                attackReached = times[i] - stepUp;

            if (releaseReached < 0.0 && times[i] > stepDown && gains[i] >= -0.37 * travelDb)
                releaseReached = times[i] - stepDown;
        }

        EXPECT_EQ (gains[(size_t) stepUp - 1], 0.0) << "no reduction before the step";
        EXPECT_NEAR (gains[(size_t) stepDown - 1], -travelDb, 0.3) << "settled at the static curve";
        EXPECT_GT (attackReached, 0.5 * pair.attackMs);
        EXPECT_LE (attackReached, pair.attackMs);
        EXPECT_GT (releaseReached, 0.5 * pair.releaseMs);
        EXPECT_LE (releaseReached, pair.releaseMs);
    }
}

TEST (Figures, TheGuideAndTheStepFigureQuoteTheMeasuredStep)
{
    // What the caption and the figure's label say of the step: how far over the threshold the
    // tone goes, and the gain reduction that gives, as measured.
    const auto step = stepResponse(); // this figure alone: the others take long under the sanitizers
    const auto inputs = step.column ("input_dbfs");
    const auto overDb = *std::max_element (inputs.begin(), inputs.end()) - (double) stepThresholdDb;
    const auto settledDb = -step.column ("slow_gr_db")[1699];
    ASSERT_NEAR (settledDb, overDb * (1.0 - 1.0 / (double) stepRatio), 0.3);

    const auto over = juce::String (juce::roundToInt (overDb)) + " dB over the threshold";
    const auto reduction = juce::String (juce::roundToInt (settledDb)) + " dB of gain reduction";
    const auto docs = juce::File (QRW_PLOTS_DIR).getParentDirectory();

    for (const auto& file : { docs.getChildFile ("guide.md"), docs.getSiblingFile ("scripts").getChildFile ("plot-figures.py") })
    {
        const auto text = file.loadFileAsString();
        ASSERT_TRUE (text.contains ("step-response")) << file.getFullPathName();
        EXPECT_TRUE (text.contains (over)) << file.getFileName() << " does not say '" << over << "'";
        EXPECT_TRUE (text.contains (reduction)) << file.getFileName() << " does not say '" << reduction << "'";
        EXPECT_FALSE (text.contains (juce::String (juce::roundToInt (settledDb)) + " dB over the threshold")) << file.getFileName();
    }
}

TEST (Figures, TheSideChainFiltersMinus3dBPointIsAtItsSetting)
{
    const auto& filter = figure ("sidechain-filter");

    for (const auto setting : sidechainSettingsHz())
    {
        const auto column = "hpf" + juce::String (juce::roundToInt (setting)) + "_db";
        SCOPED_TRACE (column);
        EXPECT_NEAR (at (filter, column, setting), -3.01, 0.05);

        // Twelve decibels an octave below it, and flat well above it.
        const auto frequencies = filter.column ("frequency_hz");
        const auto levels = filter.column (column);

        for (size_t i = 0; i < frequencies.size(); ++i)
        {
            if (frequencies[i] <= setting / 2.0)
            {
                EXPECT_LT (levels[i], -9.0) << frequencies[i];
            }

            if (frequencies[i] >= setting * 4.0)
            {
                EXPECT_NEAR (levels[i], 0.0, 0.2) << frequencies[i];
            }
        }
    }
}

TEST (Figures, CleanAddsNoHarmonicsAndNoModeAliasesWithin110dBOfFullScale)
{
    const auto& harmonics = figure ("colour-harmonics");

    for (const auto& row : harmonics.rows)
    {
        if (row[0] >= 2.0)
        {
            EXPECT_LT (row[2], -140.0) << "Clean, harmonic " << row[0];
        }
    }

    EXPECT_NEAR (at (harmonics, "clean_db", 1.0), -6.0, 0.01) << "Clean passes the tone as it is";
    EXPECT_GT (at (harmonics, "warm_db", 2.0), -60.0) << "Warm colours with even harmonics";
    EXPECT_GT (at (harmonics, "tape_db", 3.0), -60.0) << "Tape colours with odd harmonics";

    for (const auto& row : figure ("alias-products").rows)
        for (size_t c = 3; c < 6; ++c)
            EXPECT_LT (row[c], -110.0) << "harmonic " << row[0] << " folded to " << row[2] << " Hz";
}

TEST (Figures, TheMixAtHalfIsFlatAgainstAPureDelayWhereAnUndelayedDryWouldComb)
{
    const auto& mix = figure ("mix-response");
    auto deepestNotch = 0.0;

    for (const auto& row : mix.rows)
    {
        if (row[0] >= 100.0 && row[0] <= 10000.0)
        {
            EXPECT_NEAR (row[1], 0.0, 0.2) << row[0] << " Hz";
        }

        deepestNotch = std::min (deepestNotch, row[2]);
    }

    EXPECT_LT (deepestNotch, -20.0);
}

//==============================================================================
/** The first time at which `values` reach `target` or below; past the end if they never do. */
double firstReaching (const std::vector<double>& times, const std::vector<double>& values, double target)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] <= target)
            return times[i];

    return times.back() + 1.0;
}

TEST (Figures, WithLookaheadTheReductionIsInPlaceWhenTheStepArrives)
{
    // Time 0 is the step's first sample at the output. 5 ms of lookahead lets the detector hear
    // it 5 ms sooner; without any, the reduction can only follow it.
    const auto& step = figure ("lookahead-step");
    const auto times = step.column ("time_ms");
    const auto inputs = step.column ("input_dbfs");
    const auto without = step.column ("lookahead0_gr_db");
    const auto with5 = step.column ("lookahead5_gr_db");

    const auto overDb = *std::max_element (inputs.begin(), inputs.end()) - (double) lookaheadThresholdDb;
    const auto finalDb = -overDb * (1.0 - 1.0 / (double) lookaheadRatio);
    ASSERT_NEAR (without.back(), finalDb, 0.05);
    ASSERT_NEAR (with5.back(), finalDb, 0.05);

    EXPECT_LE (at (step, "lookahead5_gr_db", 0.0), 0.9 * finalDb) << "90 % in place as the step arrives";
    EXPECT_GE (firstReaching (times, with5, -0.01), -5.0) << "no reduction before the detector hears the step";

    EXPECT_NEAR (at (step, "lookahead0_gr_db", 0.0), 0.0, 0.001) << "without lookahead the step's first sample passes untouched";
    EXPECT_GE (firstReaching (times, without, 0.9 * finalDb), 2.0);
}

TEST (Figures, TheRmsDetectorReducesLessThanPeakOnTheDrumHits)
{
    const auto& drums = figure ("detector-drums");
    const auto times = drums.column ("time_ms");
    const auto peak = drums.column ("peak_gr_db");
    const auto rms = drums.column ("rms_gr_db");
    const auto deepest = [] (const std::vector<double>& values) { return *std::min_element (values.begin(), values.end()); };

    // RMS still compresses the loop, but its deepest reduction is well short of Peak's.
    EXPECT_LT (deepest (rms), -6.0);
    EXPECT_GT (deepest (rms), deepest (peak) + 2.0);

    // And so at every hit: the deepest point of the 100 ms after each.
    for (const auto hitMs : { 2000.0, 2250.0, 2500.0, 2750.0, 3000.0 })
    {
        auto peakDeepest = 0.0, rmsDeepest = 0.0;

        for (size_t i = 0; i < times.size(); ++i)
        {
            if (times[i] > hitMs && times[i] <= hitMs + 100.0)
            {
                peakDeepest = std::min (peakDeepest, peak[i]);
                rmsDeepest = std::min (rmsDeepest, rms[i]);
            }
        }

        EXPECT_GT (rmsDeepest, peakDeepest + 1.0) << "the hit at " << hitMs << " ms";
    }
}

TEST (Figures, InMidSideTheQuietSideKeepsItsLevelWhileTheMidIsReduced)
{
    const auto& midSide = figure ("mid-side");
    const auto sideInput = midSide.column ("side_dbfs");
    const auto mid = midSide.column ("mid_gr_db");
    const auto side = midSide.column ("side_gr_db");
    const auto stereo = midSide.column ("stereo_gr_db");

    // The ambience's side stays under the threshold (-24 dB), so on its own it is not reduced.
    ASSERT_LT (*std::max_element (sideInput.begin(), sideInput.end()), -27.0);
    EXPECT_GE (*std::min_element (side.begin(), side.end()), -0.01);

    // The mid is, as deeply as both channels are in Stereo: there the ambience goes down with it.
    EXPECT_LT (*std::min_element (mid.begin(), mid.end()), -10.0);
    EXPECT_LT (*std::min_element (stereo.begin(), stereo.end()), -10.0);
}

TEST (Figures, TheStereoLinkTakesTheQuietChannelFromItsOwnReductionToTheLoudOnes)
{
    const auto& link = figure ("stereo-link");
    const auto left = link.column ("left_gr_db");
    const auto right = link.column ("right_gr_db");

    // The loud left channel is reduced by its own level at every link: 20 dB over at 4:1.
    for (const auto reduction : left)
        EXPECT_NEAR (reduction, -15.0, 0.01);

    EXPECT_NEAR (at (link, "right_gr_db", 0.0), 0.0, 0.01) << "unlinked, the quiet right channel is left alone";
    EXPECT_NEAR (at (link, "right_gr_db", 100.0), at (link, "left_gr_db", 100.0), 0.01) << "linked, it follows the left";

    const auto half = at (link, "right_gr_db", 50.0);
    EXPECT_LT (half, -1.0);
    EXPECT_GT (half, at (link, "left_gr_db", 50.0) + 1.0);

    for (size_t i = 1; i < right.size(); ++i)
        EXPECT_LE (right[i], right[i - 1] + 0.001) << "more link, never less reduction: " << link.rows[i][0] << " %";
}

} // namespace
} // namespace cp::measure
