/*
 * Converts numbers to and from text with std::from_chars and std::to_chars. The juce::String
 * reader passes its UTF-8 bytes to the string_view reader, and both writers share one template,
 * instantiated per type so that a float is not written with the digits of its double.
 */
#include "state/NumberText.h"

#include <charconv>
#include <cmath>

namespace cp::NumberText
{

namespace
{
template <typename Number>
juce::String shortestOf (Number value)
{
    // The longest shortest form of a double, such as "-2.2250738585072014e-308", takes 24
    // characters, so it fits.
    char buffer[32] {};
    const auto result = std::to_chars (std::begin (buffer), std::end (buffer), value);
    return juce::String (buffer, (size_t) (result.ptr - buffer));
}
} // namespace

std::optional<double> readFinite (std::string_view text) noexcept
{
    // from_chars takes a leading '-' but not a '+'; a single '+' is accepted here, not "+-".
    if (! text.empty() && text.front() == '+')
    {
        text.remove_prefix (1);

        if (! text.empty() && text.front() == '-')
            return std::nullopt;
    }

    double number = 0.0;
    const auto* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars (text.data(), end, number, std::chars_format::general);

    // "1.5 dB" stops before the space and fails the end test; "inf" parses without an error, so it
    // needs the finite test.
    if (error != std::errc() || stop != end || ! std::isfinite (number))
        return std::nullopt;

    return number;
}

std::optional<double> readFinite (const juce::String& text)
{
    const auto utf8 = text.toStdString();
    return readFinite (std::string_view (utf8));
}

juce::String shortest (float value)  { return shortestOf (value); }
juce::String shortest (double value) { return shortestOf (value); }

} // namespace cp::NumberText
