// Class QColor: Qt's colour as a value; components outside 0-255 give an invalid colour.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerQColor(py::module_& m)
{
    py::class_<QColor>(m.attr("QColor"))
        .def(py::init<>())
        .def(py::init<int, int, int>())
        .def("red", &QColor::red)
        .def("green", &QColor::green)
        .def("blue", &QColor::blue);
}

} // namespace pyscript
