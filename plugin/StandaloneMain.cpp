// The standalone application's entry point: JUCE's standalone application, which first answers
// --help and --version on the terminal (for packagers, manual pages and users) without opening a
// window or an audio device.

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

// Made by JUCE's standalone client, which leaves the entry point to this file.
juce::JUCEApplicationBase* juce_CreateApplication();

#if JUCE_WINDOWS
// A Windows application has no terminal to answer on: it starts at once.
JUCE_MAIN_FUNCTION_DEFINITION
#else
namespace
{
/** What `--help` or `--version` prints, or nothing for any other command line. */
juce::String commandLineAnswer (const juce::StringArray& arguments)
{
    const juce::String name ("qrw-compressor");

    if (arguments.contains ("--version"))
        return name + " " + JucePlugin_VersionString + "\n";

    if (! arguments.contains ("--help"))
        return {};

    return "Usage: " + name + " [--help] [--version]\n"
           "\n"
           "QRW Compressor as a standalone application: a single-band compressor with a soft\n"
           "knee, automatic make-up gain, a side-chain high-pass filter, a Clean, Warm or Tape\n"
           "colour stage and a dry/wet mix, between an audio input and an audio output.\n"
           "Without options it opens its window; the Options button there chooses the audio\n"
           "device, its inputs and outputs, the sample rate and the buffer size.\n"
           "\n"
           "Options:\n"
           "  --help     show this help and exit\n"
           "  --version  show the version and exit\n";
}
} // namespace

extern "C" int main (int argc, char* argv[])
{
    if (const auto answer = commandLineAnswer (juce::StringArray (argv + 1, argc - 1)); answer.isNotEmpty())
    {
        std::cout << answer;
        return 0;
    }

    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
#endif
