#pragma once

// The members shared by pointerInt and pointerDouble.

#include "binding.h"

namespace pyscript {

template <class T>
void registerPointerBox(py::module_& m, const char* name)
{
    using Box = PyPointer<T>;
    py::class_<Box>(m.attr(name))
        .def(py::init<>())
        .def("assign", [](Box& box, T value) { *box.ptr = value; })
        .def("value", [](const Box& box) { return *box.ptr; })
        .def("cast", [](const Box& box) { return *box.ptr; })
        // A script can only hand over a number that lives for the call, so the
        // box keeps a copy of its own.
        .def_static("frompointer", [](T value) { return Box(value); });
}

} // namespace pyscript
