#include "dsp/SimdPath.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace cp
{

namespace
{
#if QRW_SIMD_X86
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
#endif

std::atomic<int> forced { -1 };
} // namespace

bool cpuSupportsAvx() noexcept
{
#if QRW_SIMD_NEON
    return false;
#else
    // GCC's and Clang's run-time check reads cpuid and, for AVX, also that the operating
    // system saves the 256-bit registers (OSXSAVE and XGETBV).
    static const bool supported = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx") != 0;
    }();

    return supported;
#endif
}

SimdPath chooseSimdPath() noexcept
{
#if QRW_SIMD_NEON
    // Every aarch64 processor has NEON, and it is the only path there.
    return SimdPath::neon;
#else
    auto requested = forced.load();

    if (requested < 0)
        requested = requestedByEnvironment();

    if (requested == (int) SimdPath::sse2 || ! cpuSupportsAvx())
        return SimdPath::sse2;

    return SimdPath::avx;
#endif
}

const char* getName (SimdPath path) noexcept
{
    switch (path)
    {
        case SimdPath::avx:  return "avx";
        case SimdPath::neon: return "neon";
        case SimdPath::sse2: break;
    }

    return "sse2";
}

void forceSimdPath (std::optional<SimdPath> path) noexcept
{
    forced.store (path.has_value() ? (int) *path : -1);
}

} // namespace cp
