// Class strans: one of Korvane's transformations (angle, scale, mirror flag).
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerstrans(py::module_& m)
{
    Bind<H<42>> c(m);
    c.init<>(1582);
    c.init<QString>(1583);
    c.deleter(1584);
    c.def<void()>(1585, "clearMirror_x");
    c.def<double()>(1586, "getAngle");
    c.def<bool()>(1587, "getMirror_x");
    c.def<double()>(1588, "getScale");
    c.def<void()>(1589, "reset");
    c.def<void(double)>(1590, "rotate");
    c.def<void(double)>(1591, "scale");
    c.def<void()>(1592, "setMirror_x");
    c.def<void()>(1593, "toggleMirror_x");
}

} // namespace pyscript
