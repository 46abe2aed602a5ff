/*
 * Takes the place of the global operator new and delete and, on glibc, of the C allocation
 * functions, to tally requests from threads that have counting switched on. A scope object sets a
 * per-thread flag, the replaced functions test it, and one atomic total gathers what they note.
 * The total outlives the scopes, so it needs a reset before each new measurement.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

namespace
{
// Per thread, so that allocations other threads make during a measurement stay out of the total.
thread_local bool countingThisThread = false;
std::atomic<int> allocationCount { 0 };

#if QRW_CAN_COUNT_ALLOCATIONS
// Relaxed order is enough: the total is a bare number that publishes no other data.
void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}
#endif
} // namespace

namespace qrw::test
{
ScopedAllocationCount::ScopedAllocationCount() noexcept { countingThisThread = true; }
ScopedAllocationCount::~ScopedAllocationCount() { countingThisThread = false; }

int getAllocationCount() noexcept { return allocationCount.load(); }
void resetAllocationCount() noexcept { allocationCount = 0; }
} // namespace qrw::test

#if defined(__GLIBC__) && QRW_CAN_COUNT_ALLOCATIONS
extern "C"
{
// The replacements forward to these entry points, since calling malloc by its public name would
// lead back into the replacement.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);
void* memalign (size_t, size_t); // glibc's, declared only by <malloc.h>

void* malloc (size_t size) { noteAllocation(); return __libc_malloc (size); }
void* calloc (size_t count, size_t size) { noteAllocation(); return __libc_calloc (count, size); }
void* realloc (void* p, size_t size) { noteAllocation(); return __libc_realloc (p, size); }
void* memalign (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void* aligned_alloc (size_t alignment, size_t size) { noteAllocation(); return __libc_memalign (alignment, size); }
void free (void* p) { __libc_free (p); }

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : ENOMEM;
}
}
#endif

#if QRW_CAN_COUNT_ALLOCATIONS
void* operator new (std::size_t size)
{
    noteAllocation();
    // malloc may return null for zero bytes, which would look like exhausted memory here, so such
    // a request asks for one byte.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
// The new forms above all draw from malloc, so the delete forms must give back through free.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
// Clang declares the sized forms only with -fsized-deallocation; they are replaced all the same.
void operator delete (void* p, std::size_t size) noexcept;
void operator delete[] (void* p, std::size_t size) noexcept;
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
#endif
