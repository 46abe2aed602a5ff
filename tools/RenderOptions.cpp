/*
 * Turns the command line into a RenderOptions by way of one table, which drives both the parser
 * and the help text. The parser looks each option up, hands its value to the entry's function and
 * collects everything else as file names. Only after the last argument does it decide how many
 * files are needed, because that depends on which options were given. Nothing is opened here;
 * wrong usage is reported by throwing UsageError.
 */
#include "tools/RenderOptions.h"

#include <functional>

namespace cp::render
{

namespace
{
constexpr int maximumBlockSize = 1 << 20;

/** A command-line option. Those with an argument name take the next argument as their value. */
struct Option
{
    const char* name;
    const char* argument; // nullptr for a flag
    const char* description;
    // Receives an empty string when the option is a flag.
    std::function<void (RenderOptions&, const juce::String& value)> apply;
};

// Returns a block size from 1 to maximumBlockSize, or throws.
int parseBlockSize (const juce::String& text)
{
    // Nine digits at most, so the conversion cannot overflow an int: 999999999 still fits and is
    // then refused by the range check. Signs, spaces and decimal points fail the digit test,
    // become 0 and are refused in the same way.
    const auto isWholeNumber = text.isNotEmpty() && text.length() <= 9 && text.containsOnly ("0123456789");
    const auto value = isWholeNumber ? text.getIntValue() : 0;

    if (value < 1 || value > maximumBlockSize)
        throw UsageError ("--block needs a whole number of samples from 1 to " + juce::String (maximumBlockSize)
                          + ", not '" + text + "'");

    return value;
}

// Splits at the first equals sign, so "a=b=c" gives the id "a" and the value "b=c". An empty id is
// refused here, while an empty value, as in "a=", is passed on.
ParameterSetting parseSetting (const juce::String& text)
{
    const auto id = text.upToFirstOccurrenceOf ("=", false, false);

    if (id.isEmpty() || ! text.contains ("="))
        throw UsageError ("--set needs ID=VALUE, not '" + text + "'");

    return { id, text.fromFirstOccurrenceOf ("=", false, false) };
}

// Relative paths are resolved against the working directory; an absolute path is taken as it
// stands.
juce::File fileFromArgument (const juce::String& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

// The single list of options, in the order the help shows them. An entry added here is parsed and
// documented with no other change. A repeated option overwrites its earlier value, except --set,
// which appends, so its settings keep their command-line order.
const std::vector<Option>& allOptions()
{
    static const std::vector<Option> options {
        { "--block", "N", "host block size in samples (default 512)",
          [] (RenderOptions& o, const juce::String& value) { o.blockSize = parseBlockSize (value); } },
        { "--set", "ID=VALUE", "set a parameter to a plain value in its own units (repeatable)",
          [] (RenderOptions& o, const juce::String& value) { o.settings.push_back (parseSetting (value)); } },
        { "--preset", "NAME", "apply a factory or user preset (by the name --list-presets shows) or a FILE.qrwpreset before any --set",
          [] (RenderOptions& o, const juce::String& value) { o.preset = value; } },
        { "--save-preset", "FILE", "save the settings as a preset file (FILE.qrwpreset); files are then optional",
          [] (RenderOptions& o, const juce::String& value) { o.savePreset = fileFromArgument (value); } },
        { "--list-presets", nullptr, "list the factory presets by category, then the user's",
          [] (RenderOptions& o, const juce::String&) { o.listPresets = true; } },
        { "--load-state", "FILE", "restore a saved state (as a host stores it) before the preset",
          [] (RenderOptions& o, const juce::String& value) { o.loadState = fileFromArgument (value); } },
        { "--save-state", "FILE", "save the state once the parameters are set; files are then optional",
          [] (RenderOptions& o, const juce::String& value) { o.saveState = fileFromArgument (value); } },
        { "--sidechain", "KEY.wav", "feed KEY.wav (mono or stereo, at the input's rate; a shorter key is padded with silence) to the side-chain key bus",
          [] (RenderOptions& o, const juce::String& value) { o.sidechain = fileFromArgument (value); } },
        { "--demo", nullptr, "render a built-in 4 s stereo drum loop instead of INPUT.wav",
          [] (RenderOptions& o, const juce::String&) { o.demo = true; } },
        { "--help", nullptr, "show this help",
          [] (RenderOptions& o, const juce::String&) { o.help = true; } },
        { "--version", nullptr, "show the version",
          [] (RenderOptions& o, const juce::String&) { o.version = true; } },
    };

    return options;
}

// Matches the whole name, case included. The pointer stays valid because the table is static and
// const; nullptr means there is no such option.
const Option* findOption (const juce::String& name)
{
    for (const auto& option : allOptions())
        if (name == option.name)
            return &option;

    return nullptr;
}

} // namespace

RenderOptions parseRenderOptions (const juce::StringArray& arguments)
{
    RenderOptions options;
    juce::StringArray files;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // A lone "-" also counts as an option, and is refused as unknown.
        if (! argument.startsWith ("-"))
        {
            files.add (argument);
            continue;
        }

        const auto* option = findOption (argument);

        if (option == nullptr)
            throw UsageError ("unknown option '" + argument + "'");

        juce::String value;

        if (option->argument != nullptr)
        {
            // Steps past the value so that the loop does not read it again as an option or a file.
            // The value is taken whatever it looks like: "--preset --demo" asks for a preset named
            // "--demo".
            if (++i == arguments.size())
                throw UsageError (argument + " needs a value: " + argument + " " + option->argument);

            value = arguments[i];
        }

        option->apply (options, value);
    }

    // Checked after the loop, so an unknown option or a bad value is still an error next to
    // --help. Files given with these options are not counted.
    if (options.help || options.version || options.listPresets)
        return options;

    // Saving a state or a preset needs no audio at all.
    if ((options.saveState != juce::File() || options.savePreset != juce::File()) && files.isEmpty() && ! options.demo)
        return options;

    // With --demo the only file is the output; otherwise the input comes first and the output
    // second.
    const auto expectedFiles = options.demo ? 1 : 2;

    if (files.size() < expectedFiles)
        throw UsageError (files.isEmpty() && ! options.demo ? "missing INPUT.wav and OUTPUT.wav" : "missing OUTPUT.wav");

    if (files.size() > expectedFiles)
        throw UsageError ("too many files: '" + files.joinIntoString ("' '") + "'"
                          + (options.demo ? " (--demo takes OUTPUT.wav only)" : ""));

    if (! options.demo)
        options.input = fileFromArgument (files[0]);

    // The last expected file is the output: files[0] with --demo, files[1] without.
    options.output = fileFromArgument (files[expectedFiles - 1]);
    return options;
}

juce::String optionsHelp()
{
    juce::String text;
    text << "Usage: qrw-render [options] INPUT.wav OUTPUT.wav\n"
         << "   or: qrw-render [options] --demo OUTPUT.wav\n\n"
         << "Renders a mono or stereo WAV file through QRW Compressor and writes a 32-bit float WAV\n"
         << "of the same length, sample rate and channel count, time-aligned with the input.\n\n"
         << "Options:\n";

    // Used for both measuring and printing, so the column width always fits the text.
    const auto synopsisOf = [] (const Option& option)
    {
        return juce::String (option.name) + (option.argument != nullptr ? juce::String (" ") + option.argument : "");
    };

    // The descriptions line up two spaces after the longest option, as manual pages read them.
    int width = 0;

    // The longest entry, "--sidechain KEY.wav", has 19 characters and makes the width 21, so
    // "--block N" with 9 is padded by 12 spaces.
    for (const auto& option : allOptions())
        width = juce::jmax (width, synopsisOf (option).length() + 2);

    for (const auto& option : allOptions())
        text << "  " << synopsisOf (option).paddedRight (' ', width) << option.description << "\n";

    return text;
}

} // namespace cp::render
