/*
 * Restarts a timer whenever the polled value differs from the last one seen, and reports a value
 * once that timer has run out.
 */
#include "plugin/SettlingValue.h"

namespace cp
{

SettlingValue::SettlingValue (std::uint32_t settleTimeMs, float settledValue) noexcept
    : settleMs (settleTimeMs), settled (settledValue), seen (settledValue)
{
}

std::optional<float> SettlingValue::poll (float value, std::uint32_t nowMs) noexcept
{
    if (value != seen)
    {
        seen = value;
        seenSinceMs = nowMs;
        return std::nullopt;
    }

    // Unsigned subtraction: right across the millisecond counter's wrap.
    if (value == settled || nowMs - seenSinceMs < settleMs)
        return std::nullopt;

    // Stored before answering, so one change is reported once: with settleMs at 100, a value first
    // seen at 1000 is returned by the first poll from 1100 on.
    settled = value;
    return value;
}

void SettlingValue::reset (float value) noexcept
{
    settled = seen = value;
}

} // namespace cp
