#pragma once

#include <cstdint>
#include <optional>

namespace cp
{

/** A value that counts as settled once it has stayed the same for a while: what turns a drag or
    an automation ramp of a parameter into one change, taken up when it ends.

    Poll it with the value as it is now and the time; it answers with the value once that has
    been the same for `settleMs` and differs from the one it last answered with (or was reset to). */
class SettlingValue
{
public:
    explicit SettlingValue (std::uint32_t settleMs, float settled = 0.0f) noexcept;

    /** The newly settled value, or nothing while the value is still moving or has not changed. */
    std::optional<float> poll (float value, std::uint32_t nowMs) noexcept;

    /** Takes `value` as settled now. */
    void reset (float value) noexcept;

private:
    std::uint32_t settleMs;
    float settled;
    float seen;
    std::uint32_t seenSinceMs = 0;
};

} // namespace cp
