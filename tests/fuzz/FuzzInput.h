#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cp::fuzz
{

/** Reads typed values off the fuzzer's bytes, front to back; past the end everything reads 0. */
class FuzzInput
{
public:
    FuzzInput (const std::uint8_t* bytes, std::size_t size) noexcept : data (bytes), remaining (size) {}

    template <typename Value>
    Value read() noexcept
    {
        Value value {};

        if (remaining >= sizeof (Value))
        {
            std::memcpy (&value, data, sizeof (Value));
            data += sizeof (Value);
            remaining -= sizeof (Value);
        }
        else
        {
            remaining = 0;
        }

        return value;
    }

    bool isEmpty() const noexcept { return remaining == 0; }

private:
    const std::uint8_t* data;
    std::size_t remaining;
};

} // namespace cp::fuzz
