#pragma once

#include <optional>

/** Marks a function compiled for AVX (8 lanes of float), called only on the AVX path. Such a
    function keeps its 256-bit values in registers and moves them to and from memory with
    unaligned loads and stores only: GCC for Windows does not align the stack to 32 bytes. A
    helper that takes or returns 256-bit values is QRW_AVX_INLINE, always inlined into its AVX
    caller, so that no such value is passed through the stack. */
#if defined(__GNUC__) || defined(__clang__)
 #define QRW_AVX_FUNCTION __attribute__ ((target ("avx")))
 #define QRW_AVX_INLINE __attribute__ ((target ("avx"), always_inline)) inline
#else
 #error "The AVX kernels need GCC or Clang"
#endif

namespace cp
{

/** The vector instruction set of the DSP kernels. Both paths compute every sample with the same
    operations in the same order (no fused multiply-add), so they give identical samples; AVX
    does eight of them per instruction where SSE2 does four. */
enum class SimdPath
{
    sse2,
    avx
};

/** The path a unit takes when it is prepared: AVX when the processor and the operating system
    support it, SSE2 otherwise. The environment variable QRW_SIMD set to "sse2" keeps every unit
    on SSE2, and "avx" asks for AVX (taken only where it is supported); forceSimdPath() overrides
    both. Never allocates. */
SimdPath chooseSimdPath() noexcept;

/** True when this processor and the operating system run AVX instructions. */
bool cpuSupportsAvx() noexcept;

/** "avx" or "sse2". */
const char* getName (SimdPath path) noexcept;

/** The name of the path that units prepared now take, as chooseSimdPath() finds it. */
inline const char* getChosenSimdPathName() noexcept { return getName (chooseSimdPath()); }

/** For tests: makes chooseSimdPath() return `path` (AVX only where supported) until called again
    with std::nullopt. Not for use while another thread prepares a unit. */
void forceSimdPath (std::optional<SimdPath> path) noexcept;

} // namespace cp
