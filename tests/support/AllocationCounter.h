#pragma once

namespace qrw::test
{

// The sanitizers bring their own allocator, which a binary cannot replace: there the counter
// is left out and counts nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QRW_CAN_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QRW_CAN_COUNT_ALLOCATIONS 0
 #endif
#endif

#ifndef QRW_CAN_COUNT_ALLOCATIONS
 #define QRW_CAN_COUNT_ALLOCATIONS 1
#endif

constexpr bool canCountAllocations = QRW_CAN_COUNT_ALLOCATIONS != 0;

/** Counts the heap allocations made by the current thread while it lives.

    The binary that links AllocationCounter.cpp replaces operator new and delete and, on glibc,
    the C allocator (JUCE's buffers allocate with malloc). Exported from the executable, or
    linked as a shared library ahead of the C library, the replacements also catch the
    allocations of plug-in modules that the binary loads. */
class ScopedAllocationCount
{
public:
    ScopedAllocationCount() noexcept;
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};

/** Allocations counted since the last reset, on every thread together. */
int getAllocationCount() noexcept;
void resetAllocationCount() noexcept;

} // namespace qrw::test
