#pragma once

#include "state/Parameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace cp
{

/** The preset parameters' plain values, in index order. */
using PresetValues = std::array<float, numPresetParameters>;

/** A complete setting of the preset parameters under a name. */
struct Preset
{
    juce::String name;
    PresetValues values {};
};

/** The preset parameters in index order: what a preset's values are written as and checked
    against (ranges, defaults, units and choice names). */
using PresetParameters = std::array<const juce::RangedAudioParameter*, numPresetParameters>;

/** The preset parameters of a parameter tree built from createParameterLayout(). */
PresetParameters presetParametersOf (const juce::AudioProcessorValueTreeState& state);

/** The current plain values of the preset parameters. */
PresetValues currentValuesOf (const PresetParameters& parameters);

/** A preset as a readable XML document that a person can share, diff and edit:

    <QRWPreset formatVersion="1" pluginVersion="1.0.0" name="Vocal chain">
      <PARAM id="cp_threshold" value="-20 dB"/>
      <PARAM id="cp_color" value="Tape"/>
      ...
    </QRWPreset>

    Every value is in the parameter's own units, a choice by its name. Numbers are written with
    as many digits as a float needs to read back exactly.

    Reading applies the same defence as a restored state: a value out of range is clamped; a
    missing, non-numeric or non-finite value takes the parameter's default; an ID that is not a
    preset parameter is ignored. A document that is not a preset, or one written in a newer
    format, is refused with a reason a person can read. */
namespace PresetFile
{
    /** The file name extension of preset files. */
    inline constexpr const char* extension = ".qrwpreset";

    /** The format that this build writes, and the newest it reads. */
    inline constexpr int formatVersion = 1;

    /** The document's root element. */
    inline constexpr const char* rootTag = "QRWPreset";

    /** Larger files are refused unread: a preset is a few hundred bytes. */
    inline constexpr juce::int64 maximumFileSize = 64 * 1024;

    /** What reading a preset gives: the preset, or the reason it cannot be applied. */
    struct ReadResult
    {
        Preset preset;
        juce::String problem;

        bool isValid() const noexcept { return problem.isEmpty(); }
    };

    std::unique_ptr<juce::XmlElement> toXml (const Preset& preset, const PresetParameters& parameters);

    ReadResult fromXml (const juce::XmlElement& xml, const PresetParameters& parameters);

    /** Reads a preset from the bytes of a file: UTF-8 text holding the document. */
    ReadResult fromBytes (const void* data, size_t size, const PresetParameters& parameters);

    /** Reads a preset file; the preset takes the name stored in it, or else the file's name. */
    ReadResult read (const juce::File& file, const PresetParameters& parameters);

    /** Writes a preset file, replacing the file only once the whole document is written. */
    juce::Result write (const Preset& preset, const PresetParameters& parameters, const juce::File& file);

    /** A value as the file stores it: a number with the parameter's unit, or a choice's name. */
    juce::String valueToText (const juce::RangedAudioParameter& parameter, float value);

    /** A stored value read back: clamped to the range, or the parameter's default when the text
        is not a value of the parameter. */
    float textToValue (const juce::RangedAudioParameter& parameter, const juce::String& text);
} // namespace PresetFile

} // namespace cp
