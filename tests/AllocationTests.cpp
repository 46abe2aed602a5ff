// Counts heap allocations made on the processing thread while the processor runs.
// The global allocation functions of this binary are replaced: operator new and delete
// everywhere, and on glibc the C allocator too, since JUCE's buffers allocate with malloc.

#include "engine/Processor.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocationCount { 0 };

void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

/** Counts the allocations of the current thread while it lives. */
struct ScopedAllocationCount
{
    ScopedAllocationCount() { countingThisThread = true; }
    ~ScopedAllocationCount() { countingThisThread = false; }
};
} // namespace

#if defined(__GLIBC__) && ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
void __libc_free (void*);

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

void* operator new (std::size_t size)
{
    noteAllocation();
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t& tag) noexcept { return operator new (size, tag); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }

namespace cp
{
namespace
{

TEST (AllocationCounter, SeesAllocationsOnItsThread)
{
    allocationCount = 0;
    {
        ScopedAllocationCount counting;
        auto* vector = new std::vector<float> (100);
        juce::AudioBuffer<float> buffer (2, 64);
        delete vector;
    }
    EXPECT_GE (allocationCount.load(), 3);
}

TEST (ProcessBlock, NeverAllocatesInAnyModeOrBlockShape)
{
    Processor processor;
    processor.prepareToPlay (48000.0, 256);

    const auto signal = test::noise (0.9f, 2048);
    std::vector<float> left (2048), right (2048);
    juce::MidiBuffer midi;

    allocationCount = 0;

    // The audio thread is played by a thread of its own; it counts only inside the process calls,
    // and the parameters change between blocks.
    std::thread audioThread ([&]
    {

        for (int round = 0; round < 60; ++round)
        {
            const auto colour = (float) (round % 3);
            test::setParameter (processor, "cp_color", colour);
            test::setParameter (processor, "cp_mix", round % 4 == 0 ? 40.0f : 100.0f);
            test::setParameter (processor, "cp_sidechain", round % 5 == 0 ? 0.0f : 50.0f + (float) round);
            test::setParameter (processor, "cp_output", (float) (round % 7) - 3.0f);
            test::setParameter (processor, "cp_threshold", -40.0f + (float) round * 0.5f);

            // A normal block, a short one, and an over-long one that is processed in chunks.
            for (const auto numSamples : { 256, 17, 2048 })
            {
                std::copy (signal.begin(), signal.begin() + numSamples, left.begin());
                std::copy (signal.begin(), signal.begin() + numSamples, right.begin());
                float* channels[] { left.data(), right.data() };
                juce::AudioBuffer<float> buffer (channels, 2, numSamples);
                ScopedAllocationCount counting;
                processor.processBlock (buffer, midi);
            }

            float* channels[] { left.data(), right.data() };
            juce::AudioBuffer<float> buffer (channels, 2, 2048);
            ScopedAllocationCount counting;
            processor.processBlockBypassed (buffer, midi);
        }
    });

    audioThread.join();
    EXPECT_EQ (allocationCount.load(), 0);
}

TEST (ProcessBlock, NeverAllocatesWhileClearingNonFiniteSamplesAndState)
{
    // NaN and infinite samples are replaced, and samples at the float maximum overflow the
    // colour stage's oversampler, which is then cleared: all of it on the audio thread.
    Processor processor;
    test::setParameter (processor, "cp_auto", 0.0f);
    test::setParameter (processor, "cp_mix", 50.0f);
    processor.prepareToPlay (48000.0, 256);

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const auto maximum = std::numeric_limits<float>::max();
    std::vector<float> left (256), right (256);
    juce::MidiBuffer midi;

    allocationCount = 0;

    std::thread audioThread ([&]
    {
        for (int round = 0; round < 12; ++round)
        {
            test::setParameter (processor, "cp_color", (float) (round % 3));

            for (size_t i = 0; i < left.size(); ++i)
            {
                left[i] = round % 2 == 0 ? (i % 2 == 0 ? maximum : -maximum) : (i % 3 == 0 ? nan : inf);
                right[i] = -left[i];
            }

            float* channels[] { left.data(), right.data() };
            juce::AudioBuffer<float> buffer (channels, 2, 256);
            ScopedAllocationCount counting;
            processor.processBlock (buffer, midi);
            processor.processBlockBypassed (buffer, midi);
        }
    });

    audioThread.join();
    EXPECT_EQ (allocationCount.load(), 0);
}

} // namespace
} // namespace cp
