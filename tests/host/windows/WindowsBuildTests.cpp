// What only the Windows build has: the version resource and manifest of each shipped binary, read
// back from the built files through Windows' own resource functions, and how far the Windows
// build's audio is from the Linux build's.

#include "HostedPlugin.h"

#include "BuiltModules.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
 #define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
 #define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <map>

namespace qrw::host
{
namespace
{

// The resource types RT_VERSION and RT_MANIFEST, for the wide-character resource functions.
const auto versionResource = MAKEINTRESOURCEW (16);
const auto manifestResource = MAKEINTRESOURCEW (24);

//==============================================================================
/** A node of a version resource (VS_VERSIONINFO, StringFileInfo, a string table, a string,
    VarFileInfo, a Var): its key, its value's bytes and its children. */
struct VersionNode
{
    juce::String key;
    std::vector<uint8_t> value;
    bool isText = false;
    std::vector<VersionNode> children;

    const VersionNode* child (const juce::String& name) const
    {
        for (const auto& c : children)
            if (c.key == name)
                return &c;

        return nullptr;
    }

    juce::StringArray childKeys() const
    {
        juce::StringArray keys;

        for (const auto& c : children)
            keys.add (c.key);

        return keys;
    }

    juce::String text() const
    {
        // UTF-16 up to its terminating zero; the stored length may or may not count the zero.
        std::vector<wchar_t> chars (value.size() / 2 + 1, 0);
        std::memcpy (chars.data(), value.data(), value.size() & ~size_t (1));
        return juce::String (chars.data());
    }
};

uint16_t readWord (const uint8_t* p)
{
    return (uint16_t) (p[0] | (p[1] << 8));
}

size_t alignToDword (size_t offset)
{
    return (offset + 3) & ~size_t (3);
}

/** Reads the node at `data`, which has `available` bytes, as the version-resource layout lays it
    out: length, value length, type, key, padding, value, padding, children. */
VersionNode parseVersionNode (const uint8_t* data, size_t available)
{
    VersionNode node;

    if (available < 6)
        return node;

    const size_t length = std::min<size_t> (readWord (data), available);
    const size_t valueLength = readWord (data + 2);
    node.isText = readWord (data + 4) == 1;

    size_t offset = 6;
    juce::String key;

    while (offset + 1 < length && readWord (data + offset) != 0)
    {
        key += juce::String::charToString ((juce::juce_wchar) readWord (data + offset));
        offset += 2;
    }

    node.key = key;
    offset = alignToDword (offset + 2);

    // A text value's length counts characters, a binary value's bytes.
    const auto valueBytes = std::min (node.isText ? valueLength * 2 : valueLength, length > offset ? length - offset : 0);
    node.value.assign (data + offset, data + offset + valueBytes);
    offset = alignToDword (offset + valueBytes);

    while (offset + 6 <= length)
    {
        const size_t childLength = readWord (data + offset);

        if (childLength == 0)
            break;

        node.children.push_back (parseVersionNode (data + offset, length - offset));
        offset = alignToDword (offset + childLength);
    }

    return node;
}

/** A binary loaded as data, as Explorer and hosts read its resources, without running any of it. */
struct ResourceFile
{
    explicit ResourceFile (const juce::File& file)
        : module (LoadLibraryExW (file.getFullPathName().toWideCharPointer(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {
    }

    ~ResourceFile()
    {
        if (module != nullptr)
            FreeLibrary (module);
    }

    ResourceFile (const ResourceFile&) = delete;
    ResourceFile& operator= (const ResourceFile&) = delete;

    /** The numeric IDs of the resources of one type. */
    std::vector<int> ids (LPCWSTR type) const
    {
        std::vector<int> found;
        EnumResourceNamesW (module, type,
                            [] (HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) -> BOOL
                            {
                                reinterpret_cast<std::vector<int>*> (list)->push_back (
                                    IS_INTRESOURCE (name) ? (int) reinterpret_cast<uintptr_t> (name) : -1);
                                return TRUE;
                            },
                            reinterpret_cast<LONG_PTR> (&found));
        return found;
    }

    std::vector<uint8_t> bytes (LPCWSTR type, int id) const
    {
        auto* info = FindResourceW (module, MAKEINTRESOURCEW (id), type);

        if (info == nullptr)
            return {};

        const auto* data = static_cast<const uint8_t*> (LockResource (LoadResource (module, info)));
        return data == nullptr ? std::vector<uint8_t>() : std::vector<uint8_t> (data, data + SizeofResource (module, info));
    }

    HMODULE module;
};

/** A shipped Windows binary and what its resources must say. */
struct WindowsBinary
{
    const char* name;
    juce::File file;
    DWORD fileType;
    int manifestId; // Windows reads a program's manifest from resource 1, a module's from 2
    const char* description;

    friend std::ostream& operator<< (std::ostream& os, const WindowsBinary& b) { return os << b.name; }
};

std::vector<WindowsBinary> shippedBinaries()
{
    const auto bundle = builtFile (built::vst3Bundle);
    const auto module = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());

    return {
        { "Vst3Module", module, VFT_DLL, 2, "QRW Compressor" },
        { "Standalone", builtFile (built::standalone), VFT_APP, 1, "QRW Compressor" },
        { "RenderTool", builtFile (built::renderTool), VFT_APP, 1, "QRW Compressor offline renderer" },
    };
}

class ShippedBinary : public ::testing::TestWithParam<WindowsBinary>
{
};

TEST_P (ShippedBinary, CarriesOneVersionResourceOfVersionOneZeroZeroZero)
{
    const ResourceFile binary (GetParam().file);
    ASSERT_NE (binary.module, nullptr) << GetParam().file.getFullPathName();
    ASSERT_EQ (binary.ids (versionResource), std::vector<int> { 1 });

    const auto data = binary.bytes (versionResource, 1);
    const auto root = parseVersionNode (data.data(), data.size());
    EXPECT_EQ (root.key, "VS_VERSION_INFO");
    EXPECT_EQ (root.childKeys(), juce::StringArray ("StringFileInfo", "VarFileInfo"));
    ASSERT_EQ (root.value.size(), sizeof (VS_FIXEDFILEINFO));

    VS_FIXEDFILEINFO fixed;
    std::memcpy (&fixed, root.value.data(), sizeof (fixed));
    EXPECT_EQ (fixed.dwSignature, 0xfeef04bdu);
    EXPECT_EQ (fixed.dwFileVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ (fixed.dwFileVersionLS, 0x00000000u) << "0.0";
    EXPECT_EQ (fixed.dwProductVersionMS, 0x00010000u) << "1.0";
    EXPECT_EQ (fixed.dwProductVersionLS, 0x00000000u) << "0.0";
    EXPECT_EQ (fixed.dwFileFlags & fixed.dwFileFlagsMask, 0u) << "no debug, pre-release or patched flags";
    EXPECT_EQ (fixed.dwFileOS, (DWORD) VOS_NT_WINDOWS32);
    EXPECT_EQ (fixed.dwFileType, GetParam().fileType);
}

TEST_P (ShippedBinary, HasOneUsEnglishStringTableWithTheFiveStrings)
{
    const ResourceFile binary (GetParam().file);
    ASSERT_NE (binary.module, nullptr);

    const auto data = binary.bytes (versionResource, 1);
    const auto root = parseVersionNode (data.data(), data.size());

    const auto* strings = root.child ("StringFileInfo");
    ASSERT_NE (strings, nullptr);
    ASSERT_EQ (strings->childKeys(), juce::StringArray ("040904E4"));

    std::map<juce::String, juce::String> table;

    for (const auto& entry : strings->children[0].children)
    {
        EXPECT_TRUE (entry.isText) << entry.key;
        table[entry.key] = entry.text();
    }

    const std::map<juce::String, juce::String> expected {
        { "CompanyName", "Quarnwell" },
        { "FileDescription", GetParam().description },
        { "FileVersion", "1.0.0" },
        { "ProductName", "QRW Compressor" },
        { "ProductVersion", "1.0.0" },
    };

    EXPECT_EQ (table, expected);

    const auto* variables = root.child ("VarFileInfo");
    ASSERT_NE (variables, nullptr);
    ASSERT_EQ (variables->childKeys(), juce::StringArray ("Translation"));

    const auto& translation = variables->children[0].value;
    ASSERT_EQ (translation.size(), 4u) << "one language and code page";
    EXPECT_EQ (readWord (translation.data()), 0x0409) << "US English";
    EXPECT_EQ (readWord (translation.data() + 2), 1252) << "Windows-1252";
}

TEST_P (ShippedBinary, WindowsReadsTheDescriptionAndVersion)
{
    // What Explorer's properties page shows, through the version functions of Windows itself.
    const auto path = GetParam().file.getFullPathName();
    DWORD unused = 0;
    std::vector<uint8_t> info (GetFileVersionInfoSizeW (path.toWideCharPointer(), &unused));
    ASSERT_FALSE (info.empty());
    ASSERT_TRUE (GetFileVersionInfoW (path.toWideCharPointer(), 0, (DWORD) info.size(), info.data()));

    const auto query = [&info] (const wchar_t* name)
    {
        void* value = nullptr;
        UINT length = 0;
        return VerQueryValueW (info.data(), name, &value, &length) && length > 0
                   ? juce::String (static_cast<const wchar_t*> (value))
                   : juce::String();
    };

    EXPECT_EQ (query (L"\\StringFileInfo\\040904E4\\FileDescription"), GetParam().description);
    EXPECT_EQ (query (L"\\StringFileInfo\\040904E4\\ProductVersion"), "1.0.0");
}

TEST_P (ShippedBinary, ManifestRunsAsInvokerWithCommonControlsSix)
{
    const ResourceFile binary (GetParam().file);
    ASSERT_NE (binary.module, nullptr);
    ASSERT_EQ (binary.ids (manifestResource), std::vector<int> { GetParam().manifestId });

    const auto data = binary.bytes (manifestResource, GetParam().manifestId);
    const auto manifest = juce::parseXML (juce::String::fromUTF8 (reinterpret_cast<const char*> (data.data()), (int) data.size()));
    ASSERT_NE (manifest, nullptr);
    EXPECT_EQ (manifest->getTagName(), "assembly");

    juce::StringArray levels, controls;

    // Depth-first through the whole manifest: where the two entries sit is the schema's business.
    std::function<void (const juce::XmlElement&)> visit = [&] (const juce::XmlElement& e)
    {
        if (e.hasTagName ("requestedExecutionLevel"))
            levels.add (e.getStringAttribute ("level") + " uiAccess=" + e.getStringAttribute ("uiAccess"));

        if (e.hasTagName ("assemblyIdentity"))
            controls.add (e.getStringAttribute ("name") + " " + e.getStringAttribute ("version") + " "
                          + e.getStringAttribute ("publicKeyToken"));

        for (auto* c : e.getChildIterator())
            visit (*c);
    };

    visit (*manifest);
    EXPECT_EQ (levels, juce::StringArray ("asInvoker uiAccess=false"));
    EXPECT_EQ (controls, juce::StringArray ("Microsoft.Windows.Common-Controls 6.0.0.0 6595b64144ccf1df"));
}

INSTANTIATE_TEST_SUITE_P (Windows, ShippedBinary, ::testing::ValuesIn (shippedBinaries()),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

//==============================================================================
/** How far the Windows build's samples may be from the Linux build's: 1e-5, -100 dBFS, a third of
    a 16-bit step, so no 16-bit rendering of the two could tell them apart. The builds use
    different compilers and C libraries: a C library function that rounds its last bit the other
    way moves a sample by a few float steps (about 1e-7 at full scale), far inside the bound,
    while a real fault (a wrong coefficient, a lost sample, a mode taking another path) moves
    them by 1e-3 and more. */
constexpr float linuxWindowsBound = 1.0e-5f;

TEST (LinuxBuild, EveryFactoryPresetRendersAsOnLinux)
{
    // The Linux qrw-render rendered the input through every preset (the LinuxReference test);
    // the Windows qrw-render renders the same input here. The suite's other tests prove it gives
    // the Windows module's samples exactly.
    const auto folder = builtFile (built::linuxReference);
    const auto input = folder.getChildFile ("input.wav");

    juce::StringArray presets;
    presets.addLines (folder.getChildFile ("presets.txt").loadFileAsString());
    presets.removeEmptyStrings();
    ASSERT_GE (presets.size(), 21) << "the LinuxReference test of ctest renders " << folder.getFullPathName();

    float largest = 0.0f;
    juce::String largestWhere;

    for (int i = 0; i < presets.size(); ++i)
    {
        SCOPED_TRACE (presets[i]);
        const auto onLinux = readWav (folder.getChildFile (juce::String (i) + ".wav"));
        ASSERT_GT (onLinux.getNumSamples(), 0);

        const juce::TemporaryFile out (".wav");
        juce::ChildProcess renderer;
        ASSERT_TRUE (renderer.start ({ getRenderTool().getFullPathName(), "--preset", presets[i],
                                       input.getFullPathName(), out.getFile().getFullPathName() }));
        const auto said = renderer.readAllProcessOutput();
        ASSERT_EQ (renderer.getExitCode(), 0u) << said;

        const auto onWindows = readWav (out.getFile());
        ASSERT_EQ (onWindows.getNumChannels(), onLinux.getNumChannels());
        ASSERT_EQ (onWindows.getNumSamples(), onLinux.getNumSamples());
        EXPECT_GT (onWindows.getMagnitude (0, onWindows.getNumSamples()), 0.1f);

        for (int c = 0; c < onLinux.getNumChannels(); ++c)
        {
            for (int s = 0; s < onLinux.getNumSamples(); ++s)
            {
                auto difference = std::abs (onWindows.getSample (c, s) - onLinux.getSample (c, s));

                if (std::isnan (difference)) // a NaN on either side
                    difference = std::numeric_limits<float>::infinity();

                if (difference > largest)
                {
                    largest = difference;
                    largestWhere = presets[i] + ", channel " + juce::String (c) + ", sample " + juce::String (s);
                }
            }
        }
    }

    const auto where = largest > 0.0f ? " (" + juce::String (juce::Decibels::gainToDecibels (largest), 1) + " dBFS) in " + largestWhere
                                      : juce::String (": every sample identical");
    const auto report = "Linux/Windows largest difference over " + juce::String (presets.size())
                        + " factory presets: " + juce::String (largest, 3, true) + where;
    std::cout << report << std::endl;
    folder.getSiblingFile ("linux-windows-difference.txt").replaceWithText (report + "\n");
    RecordProperty ("largestDifference", report.toStdString());

    EXPECT_LE (largest, linuxWindowsBound);
}

} // namespace
} // namespace qrw::host
