#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>

int main (int argc, char** argv)
{
    // The parameter tree uses timers and asynchronous updates, which need a message manager;
    // the test thread plays the message thread.
    juce::ScopedJuceInitialiser_GUI juce;

    // No test reads or writes the user's own presets: the preset folder is a fresh one, inside a
    // folder of the run's own, so that what a test finds beside the preset folder is its own.
    const cp::test::TemporaryFolder home;
    const auto presets = home.get().getChildFile ("Presets");
   #if defined(_WIN32)
    _putenv_s ("QRW_PRESET_DIR", presets.getFullPathName().toRawUTF8());
   #else
    setenv ("QRW_PRESET_DIR", presets.getFullPathName().toRawUTF8(), 1);
   #endif

    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
