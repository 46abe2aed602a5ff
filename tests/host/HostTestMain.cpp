#include "HostedPlugin.h"

#include <gtest/gtest.h>

namespace
{
/** Releases the hosting formats (and with them the loaded modules) before JUCE shuts down. */
struct HostEnvironment : ::testing::Environment
{
    void TearDown() override { qrw::host::PluginHost::shutdown(); }
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    testing::InitGoogleTest (&argc, argv);
    testing::AddGlobalTestEnvironment (new HostEnvironment());
    return RUN_ALL_TESTS();
}
