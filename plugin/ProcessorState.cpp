// The state block that hosts store, and how a restored one is made safe.

#include "plugin/Processor.h"
#include "state/NumberText.h"

#include <cmath>
#include <optional>

namespace cp
{

void Processor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = [this]
    {
        const juce::ScopedLock lock (stateLock);
        return apvts.copyState();
    }();

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
/** The number a stored value holds, or nothing when it is not entirely a finite number. */
std::optional<double> parseFiniteNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return std::isfinite ((double) value) ? std::optional<double> ((double) value) : std::nullopt;

    return NumberText::readFinite (value.toString().trim());
}

/** A damaged document can repeat an attribute. The tree then keeps every copy: the parameters
    read the first, but a save writes the last, so the project would change when it is saved and
    opened again. Only the first of each name is kept. */
void keepFirstOfEachProperty (juce::ValueTree& tree)
{
    juce::NamedValueSet unique;

    for (int i = 0; i < tree.getNumProperties(); ++i)
    {
        const auto name = tree.getPropertyName (i);

        if (! unique.contains (name))
            unique.set (name, tree.getProperty (name));
    }

    if (unique.size() == tree.getNumProperties())
        return;

    tree.removeAllProperties (nullptr);

    for (const auto& property : unique)
        tree.setProperty (property.name, property.value, nullptr);
}

/** True when the block is in the framework's XML-in-binary layout ("VC2!", the text's length,
    the text) and its text is valid UTF-8. The framework's XML parser can read past the end of
    text that is not, so a damaged project must be turned away before it gets there. */
bool holdsValidXmlText (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 xmlMagic = 0x21324356;
    constexpr int headerSize = 8;

    if (data == nullptr || sizeInBytes <= headerSize || juce::ByteOrder::littleEndianInt (data) != xmlMagic)
        return false;

    const auto storedLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = juce::jmin (sizeInBytes - headerSize, storedLength);

    return length > 0
        && juce::CharPointer_UTF8::isValidString (static_cast<const char*> (data) + headerSize, length);
}
} // namespace

void Processor::sanitiseRestoredValues (juce::ValueTree& restored) const
{
    // A damaged or hand-edited project must never put a parameter outside its range or feed a
    // non-finite value to the audio thread: clamp what is out of range, default what is not a number.
    keepFirstOfEachProperty (restored);

    for (auto child : restored)
    {
        keepFirstOfEachProperty (child);

        if (! child.hasType ("PARAM"))
            continue;

        const auto* parameter = apvts.getParameter (child.getProperty ("id").toString());

        if (parameter == nullptr || ! child.hasProperty ("value"))
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto number = parseFiniteNumber (child.getProperty ("value"));
        const auto value = number.has_value() ? juce::jlimit ((double) range.start, (double) range.end, *number)
                                              : (double) parameter->convertFrom0to1 (parameter->getDefaultValue());

        child.setProperty ("value", value, nullptr);
    }

    // A project saved before the side-chain switches existed leaves them Off, whatever they were.
    for (const auto index : { scExternalIndex, scListenIndex })
    {
        const auto& id = parameterIds()[(int) index];

        if (! restored.getChildWithProperty ("id", id).isValid())
            restored.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 0.0 } }), nullptr);
    }
}

void Processor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! holdsValidXmlText (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->hasTagName (apvts.state.getType()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    sanitiseRestoredValues (restored);
    ensureComparison (restored);
    const juce::ScopedLock lock (stateLock);
    apvts.replaceState (restored);
}

} // namespace cp
