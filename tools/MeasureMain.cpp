// qrw-measure: measures the processor in-process and writes one CSV file per figure of the
// user's guide into a folder (docs/plots by default); scripts/plot-figures.py draws them.

#include "tools/Measurements.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    const juce::StringArray args (argv + 1, argc - 1);

    if (args.size() > 1 || args.contains ("--help"))
    {
        std::cout << "usage: qrw-measure [FOLDER]   (writes the figures' CSV files, default docs/plots)\n";
        return args.contains ("--help") ? 0 : 2;
    }

    // The processor's parameter tree needs a message manager, even though nothing dispatches it.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (args.isEmpty() ? "docs/plots" : args[0]);

    if (const auto created = folder.createDirectory(); created.failed())
    {
        std::cerr << "qrw-measure: " << created.getErrorMessage() << "\n";
        return 1;
    }

    for (const auto& table : cp::measure::all())
    {
        const auto file = folder.getChildFile (table.name + ".csv");

        if (! file.replaceWithText (cp::measure::toCsv (table)))
        {
            std::cerr << "qrw-measure: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFullPathName() << "\n";
    }

    return 0;
}
