/*
 * Puts counting versions of malloc, calloc and realloc in front of the C library's. Each passes
 * its size to Note, which counts it if it reaches the threshold. Until Start lowers that from
 * SIZE_MAX, ordinary requests are not counted; sanitizer builds leave the allocator alone.
 */
#include "tests/core/LargeAllocations.h"

#include <atomic>

namespace {

std::atomic<size_t> Threshold { SIZE_MAX };
std::atomic<size_t> Allocations { 0 };

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

bool LargeAllocations::Counted()
{
    return false;
}

#else

namespace {

void Note(size_t bytes)
{
    if (bytes >= Threshold.load(std::memory_order_relaxed)) {
        Allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

} // namespace

// These stand in front of the C library's own allocation functions, which do the work.
extern "C" {
// The C library's own entry points; calling malloc from the malloc below would recurse without
// end.
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);

void *malloc(size_t size) noexcept
{
    Note(size);
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) noexcept
{
    Note(count * size);
    return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) noexcept
{
    Note(size);
    return __libc_realloc(block, size);
}
}

bool LargeAllocations::Counted()
{
    return true;
}

#endif

void LargeAllocations::Start(size_t bytes)
{
    Allocations.store(0);
    Threshold.store(bytes);
}

size_t LargeAllocations::Count()
{
    return Allocations.load();
}
