#pragma once

#include <juce_core/juce_core.h>

#include <stdexcept>
#include <vector>

namespace cp::render
{

/** One `--set ID=VALUE`, as typed: the value is checked against the parameter later. */
struct ParameterSetting
{
    juce::String id;
    juce::String value;
};

/** What the command line asks for. */
struct RenderOptions
{
    bool help = false;
    bool version = false;
    bool listPresets = false;
    bool demo = false;
    juce::String preset;     // applied before the --set values
    juce::File loadState;    // applied before the preset
    juce::File saveState;    // written once the parameters are set
    juce::File savePreset;   // written once the parameters are set
    juce::File input;  // unset with --demo
    juce::File sidechain; // the side-chain key, when given
    juce::File output;
    int blockSize = 512;
    std::vector<ParameterSetting> settings;
};

/** A command line that cannot be carried out; main() reports it with exit code 2. */
class UsageError : public std::runtime_error
{
public:
    enum class Hint { none, usage };

    explicit UsageError (const juce::String& message, Hint hintToShow = Hint::usage)
        : std::runtime_error (message.toStdString()), hint (hintToShow) {}

    /** Whether the usage line should follow the message. */
    bool showsUsage() const noexcept { return hint == Hint::usage; }

private:
    Hint hint;
};

/** Parses the arguments that follow the program name. Throws UsageError. */
RenderOptions parseRenderOptions (const juce::StringArray& arguments);

/** The usage summary followed by a description of every option. */
juce::String optionsHelp();

} // namespace cp::render
