#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string_view>

namespace cp
{

/** Numbers as text, written and read the same way in every locale.

    Hosts may set the process locale (a decimal comma in most of Europe), and the C library's
    readers and writers follow it; these do not: the decimal point is always '.', so a project or
    preset saved under one locale reads back bit-identically under any other. */
namespace NumberText
{
    /** The whole text as a finite number: an optional sign, digits with an optional '.' fraction
        and an optional exponent, nothing before or after it. Anything else, "inf" and "nan"
        included, gives nothing. */
    std::optional<double> readFinite (std::string_view text) noexcept;

    /** The same for a juce::String. */
    std::optional<double> readFinite (const juce::String& text);

    /** The shortest text that reads back as exactly this value. */
    juce::String shortest (float value);
    juce::String shortest (double value);
} // namespace NumberText

} // namespace cp
