#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace cp::render
{

/** Opens a mono or stereo WAV file for reading; the file is only ever read. Throws
    std::runtime_error with a one-line reason if it is missing, unreadable, not a WAV file or
    has more than two channels. */
std::unique_ptr<juce::AudioFormatReader> openWavInput (const juce::File& file, const juce::String& role = "input");

/** True if both paths lead to the same file, also through symbolic or hard links. */
bool isSameFile (const juce::File& a, const juce::File& b);

/** A 32-bit float WAV file that is written beside its target under a temporary name and only
    replaces the target in commit(). Until then the target is untouched, and the temporary
    file is deleted if commit() is never reached. */
class WavOutput
{
public:
    /** Throws std::runtime_error if the file cannot be created. */
    WavOutput (const juce::File& target, double sampleRate, int numChannels);

    juce::AudioFormatWriter& getWriter() noexcept { return *writer; }

    /** Finishes the file, checks that it holds `expectedLength` samples and moves it into place.
        Throws std::runtime_error on failure. */
    void commit (juce::int64 expectedLength);

private:
    juce::File target;
    juce::TemporaryFile temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

} // namespace cp::render
