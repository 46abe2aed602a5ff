#pragma once

#include "plugin/Processor.h"

namespace cp::render
{

/** Restores the processor from a state file written by saveState (or by a host). Throws
    std::runtime_error if the file cannot be read or the processor would not accept it. */
void loadState (Processor& processor, const juce::File& file);

/** Writes the processor's state block, exactly as a host stores it. Throws std::runtime_error. */
void saveState (Processor& processor, const juce::File& file);

} // namespace cp::render
