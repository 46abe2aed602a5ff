#pragma once

#include <juce_core/juce_core.h>

namespace cp::test
{

/** A fresh, empty folder in the system's temporary folder, deleted with everything in it when
    the object goes. Its name is a new UUID: test processes that ctest starts side by side would
    otherwise pick the same first free name, share the folder, and delete it under each other. */
class TemporaryFolder
{
public:
    TemporaryFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("qrw-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};

} // namespace cp::test
