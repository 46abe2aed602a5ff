#pragma once

#include "state/NumberText.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace cp
{

/** The editor's drawers below its panels that are open. */
struct EditorDrawers
{
    bool graph = false;
    bool expert = false;

    bool operator== (const EditorDrawers& other) const noexcept { return graph == other.graph && expert == other.expert; }
    bool operator!= (const EditorDrawers& other) const noexcept { return ! operator== (other); }
};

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

    /** The drawers below the panels that are open: each makes the design taller. */
    using Drawers = EditorDrawers;

    /** The graph drawer's height, and the expert controls' drawer's. */
    static constexpr int drawerHeight = 230;
    static constexpr int expertDrawerHeight = 140;

    /** The design's height with these drawers open. */
    static constexpr int designHeightWith (Drawers drawers) noexcept
    {
        return designHeight + (drawers.graph ? drawerHeight : 0) + (drawers.expert ? expertDrawerHeight : 0);
    }

    /** The names of the state-tree properties that say whether the graph and the expert drawer are
        open. */
    inline static const juce::Identifier graphProperty { "graphOpen" };
    inline static const juce::Identifier expertProperty { "expertOpen" };

    /** The drawers left open: each closed when the tree says nothing or something else. */
    static Drawers readDrawers (const juce::ValueTree& state);

    /** Stores which drawers are open, unless the tree already says so. */
    static void writeDrawers (juce::ValueTree& state, Drawers drawers);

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
    static juce::Point<int> sizeFor (double scale, Drawers drawers = {});

    /** How an editor of some size shows its design. */
    struct Fit
    {
        double scale;               ///< pixels per design unit
        juce::Point<int> designSize; ///< the design's size in its own units
    };

    /** How an editor of `width` x `height` pixels shows its design. In the design's aspect ratio
        (to the nearest pixel) the width gives the scale and the design is 900 x 470; in any
        other shape the design fits the smaller dimension and stretches along the other. */
    static Fit fit (int width, int height, Drawers drawers = {});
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

inline juce::Point<int> EditorScale::sizeFor (double scale, Drawers drawers)
{
    return { juce::roundToInt (designWidth * scale), juce::roundToInt (designHeightWith (drawers) * scale) };
}

inline EditorScale::Fit EditorScale::fit (int width, int height, Drawers drawers)
{
    const auto fullHeight = designHeightWith (drawers);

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

inline EditorScale::Drawers EditorScale::readDrawers (const juce::ValueTree& state)
{
    const auto isOpen = [&state] (const juce::Identifier& name)
    {
        const auto& value = state.getProperty (name);
        return (value.isBool() || value.isInt() || value.isInt64()) ? (bool) value : value.toString() == "1";
    };

    return { isOpen (graphProperty), isOpen (expertProperty) };
}

inline void EditorScale::writeDrawers (juce::ValueTree& state, Drawers drawers)
{
    // Only a change is written: opening the editor leaves the state as it was.
    const auto stored = readDrawers (state);

    if (stored.graph != drawers.graph)
        state.setProperty (graphProperty, drawers.graph, nullptr);

    if (stored.expert != drawers.expert)
        state.setProperty (expertProperty, drawers.expert, nullptr);
}

} // namespace cp
