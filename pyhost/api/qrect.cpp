// Class QRect: Qt's integer rectangle as a value (left, top, right, bottom).
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerQRect(py::module_& m)
{
    py::class_<QRect>(m.attr("QRect"))
        .def(py::init<>())
        .def("left", &QRect::left)
        .def("right", &QRect::right)
        .def("top", &QRect::top)
        .def("bottom", &QRect::bottom)
        .def("setLeft", &QRect::setLeft)
        .def("setRight", &QRect::setRight)
        .def("setTop", &QRect::setTop)
        .def("setBottom", &QRect::setBottom);
}

} // namespace pyscript
