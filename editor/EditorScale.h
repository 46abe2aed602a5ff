#pragma once

#include "state/NumberText.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace cp
{

/** The size the user gives the editor, as a scale of its 900 x 470 design: from 75 % to 200 %,
    100 % by default, always in the design's aspect ratio.

    It is kept in the processor's state tree as the property "editorScale", so it survives closing
    and reopening the editor and is saved with the host's project. It is not a parameter: hosts
    cannot automate it and presets never change it. A state without it (saved before the editor
    could be resized), or with a value that is not a number or lies outside the range, opens the
    editor at 100 %. */
struct EditorScale
{
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 470;

    /** The graph drawer below the panels, when it is open, makes the design this much taller. */
    static constexpr int drawerHeight = 230;

    /** The design's height with the drawer open or closed. */
    static constexpr int designHeightWith (bool graphOpen) noexcept { return designHeight + (graphOpen ? drawerHeight : 0); }

    /** The name of the state-tree property that says whether the graph is open. */
    inline static const juce::Identifier graphProperty { "graphOpen" };

    /** Whether the graph was left open: false when the tree says nothing or something else. */
    static bool readGraphOpen (const juce::ValueTree& state);
    static void writeGraphOpen (juce::ValueTree& state, bool open);

    static constexpr double minimum = 0.75;
    static constexpr double maximum = 2.0;
    static constexpr double standard = 1.0;

    /** The name of the state-tree property. */
    inline static const juce::Identifier property { "editorScale" };

    /** The stored scale, or 1 when the tree holds none or one that is not a number in range. */
    static double read (const juce::ValueTree& state);

    /** Stores `scale`, unless the tree already gives that scale. */
    static void write (juce::ValueTree& state, double scale);

    /** The editor's size at `scale`, in whole pixels. */
    static juce::Point<int> sizeFor (double scale, bool graphOpen = false);

    /** How an editor of some size shows its design. */
    struct Fit
    {
        double scale;               ///< pixels per design unit
        juce::Point<int> designSize; ///< the design's size in its own units
    };

    /** How an editor of `width` x `height` pixels shows its design. In the design's aspect ratio
        (to the nearest pixel) the width gives the scale and the design is 900 x 470; in any
        other shape the design fits the smaller dimension and stretches along the other. */
    static Fit fit (int width, int height, bool graphOpen = false);
};

inline double EditorScale::read (const juce::ValueTree& state)
{
    const auto& value = state.getProperty (property);
    double scale = standard;

    if (value.isInt() || value.isInt64() || value.isDouble())
    {
        scale = (double) value;
    }
    else if (value.isString())
    {
        // A restored state holds every property as text: it must be one number and nothing else,
        // read the same way whatever the host's locale.
        const auto number = NumberText::readFinite (value.toString().trim());

        if (! number.has_value())
            return standard;

        scale = *number;
    }
    else
    {
        return standard;
    }

    return std::isfinite (scale) && scale >= minimum && scale <= maximum ? scale : standard;
}

inline void EditorScale::write (juce::ValueTree& state, double scale)
{
    // Only a change is written: opening the editor leaves the state as it was.
    if (read (state) != scale)
        state.setProperty (property, scale, nullptr);
}

inline juce::Point<int> EditorScale::sizeFor (double scale, bool graphOpen)
{
    return { juce::roundToInt (designWidth * scale), juce::roundToInt (designHeightWith (graphOpen) * scale) };
}

inline EditorScale::Fit EditorScale::fit (int width, int height, bool graphOpen)
{
    const auto fullHeight = designHeightWith (graphOpen);

    // An editor that has no size yet lays out at 100 %.
    if (width <= 0 || height <= 0)
        return { standard, { designWidth, fullHeight } };

    const auto byWidth = (double) width / designWidth;

    // Within a pixel of the design's aspect ratio the height can only follow the width to the
    // nearest pixel: the width gives the scale.
    if (std::abs (fullHeight * byWidth - height) <= 1.0)
        return { byWidth, { designWidth, fullHeight } };

    const auto scale = juce::jmin (byWidth, (double) height / fullHeight);
    return { scale, { juce::roundToInt (width / scale), juce::roundToInt (height / scale) } };
}

inline bool EditorScale::readGraphOpen (const juce::ValueTree& state)
{
    const auto& value = state.getProperty (graphProperty);
    return (value.isBool() || value.isInt() || value.isInt64()) ? (bool) value : value.toString() == "1";
}

inline void EditorScale::writeGraphOpen (juce::ValueTree& state, bool open)
{
    // Only a change is written: opening the editor leaves the state as it was.
    if (readGraphOpen (state) != open)
        state.setProperty (graphProperty, open, nullptr);
}

} // namespace cp
