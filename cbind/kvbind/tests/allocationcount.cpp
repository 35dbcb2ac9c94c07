/*
 * Raises an atomic counter after each successful malloc and lowers it before freeing a non-null
 * block, so failed allocations and null deletes leave it unchanged.
 */
#include "allocationcount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> live{0};
}

long liveAllocations()
{
    return live.load();
}

void* operator new(std::size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    ++live;
    return p;
}

void operator delete(void* p) noexcept
{
    if (!p)
        return;
    --live;
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}
