#pragma once

// An allocator for decoded lists whose rows are fresh memory on every read.
// A buffer of kHugePageListBytes or more is taken as whole huge pages,
// aligned to them, with huge pages asked for behind it: filling it then
// costs one fault per 2 MB, where small pages cost one per 4 KB and the
// fault of a huge page costs what some forty small ones do. Smaller buffers
// come from the heap as usual.

#include "oahugepages.h"

#include <cstddef>
#include <new>

namespace oa {

constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;
constexpr std::size_t kHugePageListBytes = std::size_t(512) << 10;

template <typename T>
class HugePageAllocator {
public:
    using value_type = T;

    HugePageAllocator() = default;
    template <typename U>
    HugePageAllocator(const HugePageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t n)
    {
        if (n > (std::size_t(-1) - kHugePageBytes) / sizeof(T))
            throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kHugePageListBytes)
            return static_cast<T*>(::operator new(bytes));
        const std::size_t whole = (bytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
        void* room = ::operator new(whole, std::align_val_t(kHugePageBytes));
        adviseHugePages(room, whole);
        return static_cast<T*>(room);
    }

    // `n` as allocated: it says which way the buffer was taken.
    void deallocate(T* data, std::size_t n) noexcept
    {
        if (n * sizeof(T) < kHugePageListBytes)
            ::operator delete(data);
        else
            ::operator delete(data, std::align_val_t(kHugePageBytes));
    }

    friend bool operator==(const HugePageAllocator&, const HugePageAllocator&) { return true; }
    friend bool operator!=(const HugePageAllocator&, const HugePageAllocator&) { return false; }
};

} // namespace oa
