/*
 * Moves the processor's state between a file and memory as one binary block, unchanged in both
 * directions. Failures are thrown with the file's full path in the message.
 */
#include "tools/StateFiles.h"

#include <stdexcept>

namespace cp::render
{

void loadState (Processor& processor, const juce::File& file)
{
    juce::MemoryBlock block;

    if (! file.existsAsFile() || ! file.loadFileAsData (block))
        throw std::runtime_error (("cannot read state file '" + file.getFullPathName() + "'").toStdString());

    // The processor ignores blocks that are not its own; say so instead of rendering with defaults.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    // Needs both a readable block and the root tag of the processor's own parameter tree, and is
    // checked before the processor is touched, so a refused file leaves its settings alone.
    if (xml == nullptr || ! xml->hasTagName (processor.apvts.state.getType()))
        throw std::runtime_error (("'" + file.getFullPathName() + "' is not a QRW Compressor state").toStdString());

    processor.setStateInformation (block.getData(), (int) block.getSize());
}

void saveState (Processor& processor, const juce::File& file)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    if (! file.replaceWithData (block.getData(), block.getSize()))
        throw std::runtime_error (("cannot write state file '" + file.getFullPathName() + "'").toStdString());
}

} // namespace cp::render
