#pragma once

#include "scriptapi.h"
#include "scriptthreads.h"

// H<N>: what a Python object of handle class N holds: one Korvane object, and
// whether the script owns it. Move-only; an owning handle frees its object
// through the deleter read from the table when it was made, unless the thread
// that drops it may no longer call Korvane: the object is then left to Korvane.

namespace pyscript {

template <int N>
struct H {
    void* ptr = nullptr;
    bool owned = false;
    Deleter deleter = nullptr;

    H() = default;
    H(void* object, bool isOwned, Deleter objectDeleter) : ptr(object), owned(isOwned), deleter(objectDeleter) {}
    H(H&& other) noexcept : ptr(other.ptr), owned(other.owned), deleter(other.deleter)
    {
        other.ptr = nullptr;
        other.owned = false;
        other.deleter = nullptr;
    }
    H(const H&) = delete;
    H& operator=(const H&) = delete;
    H& operator=(H&&) = delete;
    ~H()
    {
        if (owned && deleter && ptr && threadMayCallKorvane())
            deleter(ptr);
    }
};

} // namespace pyscript
