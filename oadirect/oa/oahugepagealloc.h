#pragma once

// An allocator for decoded lists whose rows are fresh memory on every read.
// A buffer of kHugePageListBytes or more is placed on whole huge pages, at a
// huge page's boundary, with huge pages asked for behind it: filling it then
// costs one fault per 2 MB, where small pages cost one per 4 KB and the
// fault of a huge page costs what some forty small ones do. Smaller buffers
// come from the heap as usual. The price is memory: a buffer takes a block
// a huge page longer than its whole huge pages, and its last huge page is
// resident in full once written, so a list just over the threshold keeps up
// to four times its size resident.

#include "oahugepages.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

namespace oa {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kHugePageListBytes = std::size_t(512) << 10;

template <typename T>
class HugePageAllocator {
    // Both ways take their blocks from plain operator new.
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "a type aligned past what operator new gives");

public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > (std::size_t(-1) - 2 * kHugePageBytes) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageListBytes)
            return static_cast<T*>(::operator new(bytes));
        // A plain block a huge page longer, with the buffer at the first
        // boundary past a word that keeps where the block starts: the heap
        // keeps such a block for the next list of its size, where an
        // aligned allocation was mapped afresh, and faulted in, every time.
        const std::size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
        char* const block = static_cast<char*>(::operator new(whole + kHugePageBytes + sizeof(char*)));
        const std::uintptr_t past = reinterpret_cast<std::uintptr_t>(block) + sizeof(char*);
        char* const room = block + (((past + kHugePageBytes - 1) & ~std::uintptr_t(kHugePageBytes - 1)) - past)
            + sizeof(char*);
        std::memcpy(room - sizeof(char*), &block, sizeof(char*));
        adviseHugePages(room, whole);
        return reinterpret_cast<T*>(room);
    }

    // `n` as allocated: it says which way the buffer was taken.
    void deallocate(T* data, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kHugePageListBytes) {
            ::operator delete(data);
            return;
        }
        char* block;
        std::memcpy(&block, reinterpret_cast<char*>(data) - sizeof(char*), sizeof(char*));
        ::operator delete(block);
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
    friend bool operator!=(const HugePageAllocator&, const HugePageAllocator&) { return false; }
};

} // namespace oa
