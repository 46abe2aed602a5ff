#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qrwui
{

/** A widget whose picture is mostly static: a meter face, a knob body, the well of a level bar.
    Inside a window that keeps a StaticLayer, the static part is painted once into the window's
    layer and the widget's paint blits it back before drawing what moves. */
class StaticArtwork
{
public:
    virtual ~StaticArtwork() = default;

    /** Paints the parts that do not move, in the widget's own coordinates, over what lies
        behind the widget. */
    virtual void paintStaticArtwork (juce::Graphics& g) = 0;

    /** Identifies everything the static parts show besides the widget's bounds and design
        scale (captions, ranges, angles): when it changes, the layer is painted again. */
    virtual juce::uint64 getStaticArtworkKey() const = 0;

    /** Folds values into a key, one after another (64-bit FNV-1a). */
    class Key
    {
    public:
        Key& add (float value) noexcept { return addBytes (&value, sizeof (value)); }
        Key& add (int value) noexcept { return addBytes (&value, sizeof (value)); }
        Key& add (juce::uint64 value) noexcept { return addBytes (&value, sizeof (value)); }
        Key& add (const juce::String& text) noexcept { return add ((juce::uint64) text.hash()).add (text.length()); }

        juce::uint64 get() const noexcept { return hash; }

    private:
        Key& addBytes (const void* data, size_t size) noexcept
        {
            for (size_t i = 0; i < size; ++i)
            {
                hash ^= static_cast<const juce::uint8*> (data)[i];
                hash *= 1099511628211ull;
            }

            return *this;
        }

        juce::uint64 hash = 14695981039346656037ull;
    };
};

} // namespace qrwui
