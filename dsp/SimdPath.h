#pragma once

#include <optional>

/** The processor family whose vector instructions the kernels use: SSE2 (and AVX where the
    processor has it) on x86-64, NEON on aarch64, where it is always there. */
#if defined(__aarch64__)
 #define QRW_SIMD_NEON 1
 #define QRW_SIMD_X86 0
#elif defined(__x86_64__) || defined(_M_X64)
 #define QRW_SIMD_NEON 0
 #define QRW_SIMD_X86 1
#else
 #error "The DSP kernels are written for x86-64 (SSE2, AVX) and aarch64 (NEON)"
#endif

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

/** The vector instruction set of the DSP kernels. Every path computes every sample with the same
    operations in the same order (no fused multiply-add), so they all give identical samples; AVX
    does eight of them per instruction where SSE2 and NEON do four. SSE2 and NEON run the same
    four-lane kernels (see SimdVector.h). */
enum class SimdPath
{
    sse2,
    avx,
    neon
};

/** The four-lane path of this processor family: SSE2 on x86-64, NEON on aarch64. */
#if QRW_SIMD_NEON
inline constexpr SimdPath fourLanePath = SimdPath::neon;
#else
inline constexpr SimdPath fourLanePath = SimdPath::sse2;
#endif

/** The path a unit takes when it is prepared. On x86-64: AVX when the processor and the operating
    system support it, SSE2 otherwise; the environment variable QRW_SIMD set to "sse2" keeps every
    unit on SSE2, and "avx" asks for AVX (taken only where it is supported); forceSimdPath()
    overrides both. On aarch64 always NEON. Never allocates. */
SimdPath chooseSimdPath() noexcept;

/** True when this processor and the operating system run AVX instructions (never on aarch64). */
bool cpuSupportsAvx() noexcept;

/** "avx", "sse2" or "neon". */
const char* getName (SimdPath path) noexcept;

/** The name of the path that units prepared now take, as chooseSimdPath() finds it. */
inline const char* getChosenSimdPathName() noexcept { return getName (chooseSimdPath()); }

/** For tests: makes chooseSimdPath() return `path` (AVX only where supported, and NEON, the only
    path, on aarch64 whatever is asked) until called again with std::nullopt. Not for use while another thread prepares a unit. */
void forceSimdPath (std::optional<SimdPath> path) noexcept;

} // namespace cp
