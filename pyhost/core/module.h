#pragma once

#include <pybind11/pybind11.h>

#include <string>

namespace pyscript {

// Adds the built-in module Tessark to the interpreter's table of built-in
// modules. Must run before the interpreter starts; returns false with the
// reason when an interpreter already runs or the table cannot grow.
bool registerBuiltinModule(std::string* reason);

// The module's init function, as the interpreter calls it on first import.
PyObject* initTessark();

// Python object of handle class `n` around `object`, for tests and probes
// that need an instance of a class scripts cannot construct.
pybind11::object wrapHandle(int n, void* object, bool owned);

// The fields of the handle that `instance` holds, when it is an instance of a
// handle class: its class index, pointer, owned flag and deleter.
struct HandleView {
    int classIndex = -1;
    void* ptr = nullptr;
    bool owned = false;
    void* deleter = nullptr;
};
bool inspectHandle(pybind11::handle instance, HandleView* view);

} // namespace pyscript
