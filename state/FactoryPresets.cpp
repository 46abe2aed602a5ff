/*
 * Keeps the built-in presets in one constant table and finds a row in it by name. The table is
 * built on the first call and handed out by reference after that, so an index from the lookup can
 * be used directly on the vector for the rest of the run. The processor applies a row by its
 * index, and looks one up by name when a state has no usable record of the values its preset gave.
 */
#include "state/FactoryPresets.h"

namespace cp
{

namespace
{
constexpr float on = 1.0f, off = 0.0f;
// Plain parameter values, not normalised ones: applyValues() puts each through convertTo0to1()
// itself, so the third choice is 2 here, not 1.
constexpr float clean = 0.0f, warm = 1.0f, tape = 2.0f;
// Both are 0, so swapping the two in a row would compile and change nothing; only the column order
// tells them apart.
constexpr float stereo = 0.0f, peak = 0.0f;
} // namespace

// The order of the numbers in a row is the contract: applyValues() gives values[i] to parameter i,
// and the compiler can't notice two swapped columns. A row with too few numbers also compiles,
// with the missing ones at the end set to 0. Names matter beyond the menu, since a state without
// recorded values finds its row by the stored name and would miss a renamed one.
const std::vector<FactoryPreset>& factoryPresets()
{
    // clang-format off
    static const std::vector<FactoryPreset> presets {
        //  category       name                         thresh  ratio  attack release knee  makeup auto  mix    sc    colour output link    channels detector lookahead
        { "Start",       "Init",                       { -18.0f,  3.0f, 10.0f, 150.0f,  6.0f, 0.0f, on,  100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Start",       "Gentle leveler",             { -24.0f,  2.0f, 30.0f, 300.0f, 10.0f, 0.0f, on,  100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Start",       "Peak catcher",               { -10.0f, 10.0f,  1.0f,  60.0f,  2.0f, 0.0f, off, 100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Vocals",      "Vocal: gentle",              { -22.0f,  2.5f,  8.0f, 120.0f,  8.0f, 0.0f, on,  100.0f,  80.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Vocals",      "Vocal: upfront",             { -26.0f,  4.0f,  3.0f,  90.0f,  6.0f, 0.0f, on,  100.0f, 100.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Vocals",      "Vocal: parallel air",        { -35.0f,  8.0f,  2.0f,  80.0f,  3.0f, 0.0f, on,   40.0f, 120.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Vocals",      "Podcast voice",              { -28.0f,  3.5f,  5.0f, 150.0f,  8.0f, 0.0f, on,  100.0f, 100.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Drums",       "Drum bus: glue",             { -18.0f,  2.0f, 30.0f, 120.0f,  6.0f, 0.0f, on,  100.0f,  90.0f, tape,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Drums",       "Drum bus: parallel smash",   { -35.0f, 10.0f,  1.0f,  60.0f,  0.0f, 0.0f, on,   35.0f,   0.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Drums",       "Kick: punch",                { -20.0f,  4.0f, 25.0f,  90.0f,  4.0f, 0.0f, on,  100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Drums",       "Snare: snap",                { -22.0f,  5.0f, 15.0f,  70.0f,  4.0f, 0.0f, on,  100.0f,   0.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Drums",       "Room mic: crush",            { -40.0f, 12.0f,  1.0f, 150.0f,  0.0f, 0.0f, on,   60.0f, 150.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Bass",        "Bass: steady",               { -24.0f,  4.0f, 10.0f, 180.0f,  6.0f, 0.0f, on,  100.0f,   0.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Bass",        "Bass: warm DI",              { -20.0f,  3.0f, 20.0f, 250.0f,  8.0f, 0.0f, on,  100.0f,   0.0f, tape,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Mix bus",     "Mix bus: 2 dB glue",         { -14.0f,  2.0f, 30.0f, 200.0f,  8.0f, 0.0f, on,  100.0f, 100.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Mix bus",     "Mix bus: tape glue",         { -16.0f,  2.0f, 30.0f, 250.0f, 10.0f, 0.0f, on,  100.0f, 100.0f, tape,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Mix bus",     "Mix bus: slow pump",         { -30.0f,  6.0f, 10.0f, 300.0f,  4.0f, 0.0f, on,  100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Instruments", "Acoustic guitar",            { -24.0f,  3.0f, 15.0f, 150.0f,  8.0f, 0.0f, on,  100.0f,  80.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Instruments", "Piano: even",                { -24.0f,  2.5f, 20.0f, 250.0f, 10.0f, 0.0f, on,  100.0f,   0.0f, clean, 0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Instruments", "Synth pad: smooth",          { -28.0f,  3.0f, 40.0f, 400.0f, 12.0f, 0.0f, on,  100.0f,   0.0f, warm,  0.0f, 100.0f, stereo, peak, 0.0f } },
        { "Instruments", "Lead synth: forward",        { -22.0f,  4.0f,  5.0f, 100.0f,  6.0f, 0.0f, on,  100.0f,   0.0f, tape,  0.0f, 100.0f, stereo, peak, 0.0f } },
    };
    // clang-format on

    return presets;
}

// Compares whole names, case included, from the front: "Peak catcher" gives 2, while "peak
// catcher" gives -1.
int findFactoryPreset (const juce::String& name)
{
    const auto& presets = factoryPresets();

    for (size_t i = 0; i < presets.size(); ++i)
        if (name == presets[i].name)
            return (int) i;

    // A miss has to be negative because 0 is a real row, "Init"; isPresetModified() checks for
    // index >= 0 before it subscripts the table.
    return -1;
}

} // namespace cp
