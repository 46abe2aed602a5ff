#pragma once

#include "plugin/Processor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

/** The entry point of a fuzz target, called by libFuzzer or by the replay driver. */
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace cp::fuzz
{

/** Starts JUCE on the first call. The fuzzer ends the process with exit(), so JUCE is shut down
    by an exit handler that runs before the framework's own lazily created statics are destroyed:
    one processor is made first, so that those statics exist before the handler is registered. */
inline void initialiseJuce()
{
    static const bool started = []
    {
        static auto* juce = new juce::ScopedJuceInitialiser_GUI();
        {
            Processor warmUp;
        }
        std::atexit ([] { delete juce; });
        return true;
    }();

    juce::ignoreUnused (started);
}

} // namespace cp::fuzz
