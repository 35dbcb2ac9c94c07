// Class QPoint: Qt's integer point as a value.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerQPoint(py::module_& m)
{
    py::class_<QPoint>(m.attr("QPoint"))
        .def(py::init<>())
        .def(py::init<int, int>())
        .def("x", &QPoint::x)
        .def("y", &QPoint::y)
        .def("setX", &QPoint::setX)
        .def("setY", &QPoint::setY);
}

} // namespace pyscript
