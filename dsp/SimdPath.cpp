#include "dsp/SimdPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace cp
{

namespace
{
/** What QRW_SIMD asks for, read once: -1 nothing, else a SimdPath. */
int requestedByEnvironment() noexcept
{
    static const int requested = []
    {
        const auto* value = std::getenv ("QRW_SIMD");

        if (value == nullptr)
            return -1;

        if (std::strcmp (value, "sse2") == 0)
            return (int) SimdPath::sse2;

        if (std::strcmp (value, "avx") == 0)
            return (int) SimdPath::avx;

        return -1;
    }();

    return requested;
}

std::atomic<int> forced { -1 };
} // namespace

bool cpuSupportsAvx() noexcept
{
    // GCC's and Clang's run-time check reads cpuid and, for AVX, also that the operating
    // system saves the 256-bit registers (OSXSAVE and XGETBV).
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();

    return supported;
}

SimdPath chooseSimdPath() noexcept
{
    auto requested = forced.load();

    if (requested < 0)
        requested = requestedByEnvironment();

    if (requested == (int) SimdPath::sse2 || ! cpuSupportsAvx())
        return SimdPath::sse2;

    return SimdPath::avx;
}

const char* getName (SimdPath path) noexcept
{
    return path == SimdPath::avx ? "avx" : "sse2";
}

void forceSimdPath (std::optional<SimdPath> path) noexcept
{
    forced.store (path.has_value() ? (int) *path : -1);
}

} // namespace cp
