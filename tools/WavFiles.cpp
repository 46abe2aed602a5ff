/*
 * Opens WAV files for reading and writes the output in two stages. Input is checked step by step
 * so that each failure gets its own message. Output goes to a temporary file, which commit()
 * closes, reads back through the same reader helper as the input, and then moves over the target.
 */
#include "tools/WavFiles.h"

#include <filesystem>
#include <stdexcept>

namespace cp::render
{

namespace
{
[[noreturn]] void fail (const juce::String& message)
{
    throw std::runtime_error (message.toStdString());
}

juce::String quoted (const juce::File& file)
{
    return "'" + file.getFullPathName() + "'";
}

// Takes ownership of the stream, which is deleted even if no reader can be made. Returns nullptr
// for a null stream or for data that is not readable as WAV.
std::unique_ptr<juce::AudioFormatReader> createWavReader (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return nullptr;

    juce::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (stream.release(), true));
}
} // namespace

std::unique_ptr<juce::AudioFormatReader> openWavInput (const juce::File& file, const juce::String& role)
{
    if (file.isDirectory())
        fail (role + " " + quoted (file) + " is a directory, not a WAV file");

    if (! file.existsAsFile())
        fail ("cannot find " + role + " file " + quoted (file));

    auto stream = std::make_unique<juce::FileInputStream> (file);

    if (stream->failedToOpen())
        fail ("cannot read " + role + " file " + quoted (file) + ": " + stream->getStatus().getErrorMessage());

    auto reader = createWavReader (std::move (stream));

    if (reader == nullptr)
        fail (role + " " + quoted (file) + " is not a WAV file (or uses an encoding that cannot be read)");

    if (reader->numChannels > 2)
        fail (role + " " + quoted (file) + " has " + juce::String (reader->numChannels)
              + " channels; only mono and stereo files can be rendered");

    return reader;
}

bool isSameFile (const juce::File& a, const juce::File& b)
{
    namespace fs = std::filesystem;
    const fs::path pathA (a.getFullPathName().toStdString()), pathB (b.getFullPathName().toStdString());
    std::error_code error;

    // Existing files are compared by identity, which also catches hard links, whose paths differ.
    if (fs::exists (pathA, error) && fs::exists (pathB, error))
        return fs::equivalent (pathA, pathB, error);

    // An output often does not exist yet. Its path is then resolved as far as it exists, links
    // included, and the rest is tidied as text; if that fails, the plain paths are compared.
    std::error_code errorA, errorB;
    const auto resolvedA = fs::weakly_canonical (pathA, errorA);
    const auto resolvedB = fs::weakly_canonical (pathB, errorB);

    return errorA || errorB ? pathA == pathB : resolvedA == resolvedB;
}

WavOutput::WavOutput (const juce::File& targetFile, double sampleRate, int numChannels)
    : target (targetFile), temporary (targetFile)
{
    if (target.isDirectory())
        fail ("output " + quoted (target) + " is a directory");

    auto stream = std::make_unique<juce::FileOutputStream> (temporary.getFile());

    if (stream->failedToOpen())
        fail ("cannot write output " + quoted (target) + ": " + stream->getStatus().getErrorMessage());

    juce::WavAudioFormat format;
    // The stream keeps its owner during this call, so it is still freed if no writer comes back.
    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, 32, {}, 0));

    if (writer == nullptr)
        fail ("cannot write a " + juce::String (sampleRate) + " Hz WAV file to " + quoted (target));

    stream.release(); // now owned by the writer
}

// Must come after the last sample is written, since the writer is gone afterwards.
void WavOutput::commit (juce::int64 expectedLength)
{
    writer.reset(); // completes the header and closes the file

    const auto writtenLength = [this]
    {
        // Reads the length back from disk, so a write that fell short is noticed before the target
        // is replaced. An unreadable file counts as -1, which matches no real length.
        const auto reader = createWavReader (temporary.getFile().createInputStream());
        return reader != nullptr ? reader->lengthInSamples : -1;
    }();

    if (writtenLength != expectedLength)
        fail ("could not finish writing output " + quoted (target) + " (is the disk full?)");

    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot move the rendered file into place at " + quoted (target));
}

} // namespace cp::render
