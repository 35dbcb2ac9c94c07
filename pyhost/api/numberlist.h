#pragma once

// intList and doubleList are built member for member alike; only the element
// type and the block of slots differ.

#include "binding.h"

namespace pyscript {

template <int N, class T>
void registerNumberList(py::module_& m)
{
    constexpr int s = handleClass(N).first;
    Bind<H<N>> c(m);
    c.template init<>(s);
    c.deleter(s + 1);
    c.template def<void(T)>(s + 2, "append");
    c.template def<T(int)>(s + 3, "at");
    c.template def<void()>(s + 4, "clear");
    c.template def<bool(T)>(s + 5, "contains");
    c.template def<void(int, T)>(s + 6, "insert");
    c.template def<int(T, int)>(s + 7, "indexOf", py::arg("i"), py::arg("index") = 0);
    c.template def<void(T)>(s + 8, "prepend");
    c.template def<void(T)>(s + 9, "removeAll");
    c.template def<void(int)>(s + 10, "removeAt");
    c.template def<int()>(s + 11, "size");
    c.template def<void(int, T)>(s + 12, "set");
    c.template def<void(int, int)>(s + 13, "swap");
}

} // namespace pyscript
