#pragma once

#include "Signals.h"
#include "plugin/Processor.h"

#include <cmath>
#include <vector>

namespace cp::test
{

/** Sets a parameter of the processor to a plain value, as a host would. */
inline void setParameter (Processor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The plain value of every parameter, in index order. */
inline std::vector<float> parameterValues (const Processor& processor)
{
    std::vector<float> values;
    for (const auto& id : parameterIds())
        values.push_back (processor.apvts.getRawParameterValue (id)->load());
    return values;
}

/** The state block the processor gives its host. */
inline juce::MemoryBlock saveState (Processor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Runs a stereo signal (the same samples in both channels unless right is given) through the
    processor in blocks of blockSize and returns the processed channels. */
struct StereoSignal
{
    std::vector<float> left, right;
};

inline StereoSignal processInBlocks (Processor& processor, StereoSignal signal, int blockSize)
{
    const auto total = (int) signal.left.size();

    for (int start = 0; start < total; start += blockSize)
    {
        const auto length = std::min (blockSize, total - start);
        float* channels[] { signal.left.data() + start, signal.right.data() + start };
        juce::AudioBuffer<float> buffer (channels, 2, length);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
    }

    return signal;
}

} // namespace cp::test
