// Class symbol: a component symbol.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Offers drawing and element deletion on handle class 44, with the same signatures as the matching
// members of sheet but separate slots: addPolyline with a QColor is 1614 here and 1554 there. New
// elements come back borrowed, or as None for null.
void registersymbol(py::module_& m)
{
    Bind<H<44>> c(m);
    c.def<Borrowed<35>(Obj<31>, QColor)>(1614, "addPolyline");
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1615, "addPolyline");
    c.def<Borrowed<35>(Obj<31>, QColor)>(1616, "addPolygon");
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1617, "addPolygon");
    c.def<Borrowed<35>(Obj<31>, QColor)>(1618, "addArc");
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1619, "addArc");
    c.def<Borrowed<35>(QPoint, QColor, QString)>(1620, "addText");
    // Five arguments select this slot, three the QColor form.
    c.def<Borrowed<35>(QPoint, int, int, int, QString)>(1621, "addText");
    c.def<Borrowed<35>(QPoint, QPoint, QColor)>(1622, "addCircle");
    c.def<Borrowed<35>(QPoint, QPoint, int, int, int)>(1623, "addCircle");
    c.def<Borrowed<35>(QPoint, QPoint, QColor)>(1624, "addRect");
    c.def<Borrowed<35>(QPoint, QPoint, int, int, int)>(1625, "addRect");
    c.def<Borrowed<35>(QPoint, QString)>(1626, "addPort");
    c.def<Borrowed<35>(QPoint, QString)>(1627, "addBusport");
    c.def<void(Obj<35>)>(1628, "deleteElement");
    // Assigning needs a class 36 object; None is refused.
    c.property<Borrowed<36>>(1629, 1630, "firstElement");
}

} // namespace pyscript
