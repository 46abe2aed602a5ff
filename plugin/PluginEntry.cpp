#include "plugin/Processor.h"

// Called by the plug-in client once for every instance a host creates.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new cp::Processor();
}
