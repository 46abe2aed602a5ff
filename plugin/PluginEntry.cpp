#include "plugin/Processor.h"

// Called by the plug-in client once for every instance a host creates. A new instance starts
// from the user's default; a host restoring a project then replaces it with the saved state.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<cp::Processor>();
    processor->startFromDefault (cp::PresetLibrary());
    return processor.release();
}
