#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
/** Releases the hosting formats (and with them the loaded modules) before JUCE shuts down. */
struct HostEnvironment : ::testing::Environment
{
    void TearDown() override { qrw::host::PluginHost::shutdown(); }
};

/** Points the modules' preset folder at a fresh one: no test reads or writes the user's presets. */
void usePresetFolder (const juce::File& folder)
{
#if JUCE_WINDOWS
    _putenv_s ("QRW_PRESET_DIR", folder.getFullPathName().toRawUTF8());
#else
    setenv ("QRW_PRESET_DIR", folder.getFullPathName().toRawUTF8(), 1);
#endif
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // A name of its own (tests run as processes side by side, each deleting its folder at the end).
    const auto presets = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("qrw-host-presets-" + juce::Uuid().toString());
    usePresetFolder (presets);

    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new HostEnvironment());
    const auto result = RUN_ALL_TESTS();

    presets.deleteRecursively();
    return result;
}
