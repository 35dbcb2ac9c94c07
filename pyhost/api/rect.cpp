// Class rect: a QRect with size, area and a corner-wise set.
#include "binding.h"
#include "registration.h"

namespace pyscript {

namespace {

// Plain coordinate differences, without Qt's plus one; computed in 64 bits so
// that no coordinates overflow.
qint64 width(const QRect& r)
{
    return qAbs(qint64(r.right()) - r.left());
}

qint64 height(const QRect& r)
{
    return qAbs(qint64(r.bottom()) - r.top());
}

// The second value is the bottom and the fourth the top, so that set(p1, p2)
// takes p1 as the (left, bottom) corner and p2 as the (right, top) corner.
void setCorners(QRect& r, int left, int bottom, int right, int top)
{
    r.setCoords(left, top, right, bottom);
}

} // namespace

void registerrect(py::module_& m)
{
    py::class_<PyRect>(m.attr("rect"))
        .def(py::init<>())
        .def(py::init([](const QRect& other) { return PyRect(other); }))
        .def("width", [](const PyRect& r) { return width(r); })
        .def("height", [](const PyRect& r) { return height(r); })
        .def("area", [](const PyRect& r) { return double(width(r)) * double(height(r)); })
        .def("set", [](PyRect& r, int a, int b, int c, int d) { setCorners(r, a, b, c, d); })
        .def("set", [](PyRect& r, const QPoint& p1, const QPoint& p2) { setCorners(r, p1.x(), p1.y(), p2.x(), p2.y()); })
        .def("__eq__", [](const PyRect& r, const QRect& other) { return r == other; })
        .def("__ne__", [](const PyRect& r, const QRect& other) { return r != other; });
}

} // namespace pyscript
