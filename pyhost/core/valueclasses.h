#pragma once

// Value types of module Tessark that live inside the plug-in: the script
// conveniences on top of Qt's point and rectangle, and the boxes through which
// Korvane writes numbers back to a script.

#include <QPoint>
#include <QRect>

namespace pyscript {

// Python class "point": a QPoint with distance helpers (Korvane's header slots 10-14).
class PyPoint : public QPoint {
public:
    PyPoint() = default;
    PyPoint(int x, int y) : QPoint(x, y) {}
    explicit PyPoint(const QPoint& p) : QPoint(p) {}
};

// Python class "rect": a QRect whose default is all zeros and whose width and
// height are plain coordinate differences.
class PyRect : public QRect {
public:
    PyRect() : QRect(QPoint(0, 0), QPoint(0, 0)) {}
    explicit PyRect(const QRect& r) : QRect(r) {}
};

// Python classes "pointerInt" and "pointerDouble": a number that Korvane may
// write into; the box frees the number when it owns it.
template <class T>
struct PyPointer {
    T* ptr = nullptr;
    bool owned = false;

    PyPointer() : ptr(new T(0)), owned(true) {}
    explicit PyPointer(T value) : ptr(new T(value)), owned(true) {}
    PyPointer(PyPointer&& other) noexcept : ptr(other.ptr), owned(other.owned)
    {
        other.ptr = nullptr;
        other.owned = false;
    }
    PyPointer(const PyPointer&) = delete;
    PyPointer& operator=(const PyPointer&) = delete;
    PyPointer& operator=(PyPointer&&) = delete;
    ~PyPointer()
    {
        if (owned)
            delete ptr;
    }
};

using PyPointerInt = PyPointer<int>;
using PyPointerDouble = PyPointer<double>;

} // namespace pyscript
