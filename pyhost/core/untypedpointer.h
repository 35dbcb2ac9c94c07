#pragma once

// An untyped pointer argument (void*) that Korvane may write through. Only
// objects whose storage is meant to receive a value can be passed: None (a
// null pointer), a capsule (its pointer), a point, QPoint, rect or QRect (the
// address of its value) and a pointerInt or pointerDouble (the address of its
// number, so value() reads what Korvane wrote). Anything else, a handle object
// included, matches no form: its address is the plug-in's own record, and a
// write there would corrupt it.

#include "valueclasses.h"

#include <pybind11/pybind11.h>

#include <QPoint>
#include <QRect>

namespace pyscript {

struct UntypedPointer {
    void* ptr = nullptr;
};

} // namespace pyscript

namespace pybind11::detail {

template <>
struct type_caster<pyscript::UntypedPointer> {
    PYBIND11_TYPE_CASTER(pyscript::UntypedPointer, const_name("capsule"));

    bool load(handle src, bool /*convert*/)
    {
        if (!src)
            return false;
        if (src.is_none()) {
            value.ptr = nullptr;
            return true;
        }
        if (PyCapsule_CheckExact(src.ptr())) {
            value.ptr = PyCapsule_GetPointer(src.ptr(), PyCapsule_GetName(src.ptr()));
            if (!value.ptr)
                PyErr_Clear(); // a capsule of null is a null pointer
            return true;
        }
        return addressOf<pyscript::PyPointerInt>(src, [](auto& box) -> void* { return box.ptr; })
            || addressOf<pyscript::PyPointerDouble>(src, [](auto& box) -> void* { return box.ptr; })
            || addressOf<pyscript::PyPoint>(src, [](auto& point) -> void* { return static_cast<QPoint*>(&point); })
            || addressOf<pyscript::PyRect>(src, [](auto& rect) -> void* { return static_cast<QRect*>(&rect); })
            || addressOf<QPoint>(src, [](auto& point) -> void* { return &point; })
            || addressOf<QRect>(src, [](auto& rect) -> void* { return &rect; });
    }

    static handle cast(const pyscript::UntypedPointer&, return_value_policy, handle) = delete;

private:
    template <class T, class Address>
    bool addressOf(handle src, Address address)
    {
        if (!isinstance<T>(src))
            return false;
        value.ptr = address(src.cast<T&>());
        return true;
    }
};

} // namespace pybind11::detail
