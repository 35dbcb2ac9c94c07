// Class sheet: a schematic sheet.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Gives Python access to handle class 40: looking up, adding and deleting elements, plus its name
// and the head of its element list. The add calls return borrowed class 35 objects, or None when
// Korvane gives null, so a script has to allow for None before using the result.
void registersheet(py::module_& m)
{
    using py::arg;
    Bind<H<40>> c(m);
    c.def<bool(QString)>(1549, "existsDevicename");
    c.def<Borrowed<35>(QString)>(1550, "getDevice");
    c.def<Borrowed<35>(Obj<31>)>(1551, "addWire");
    c.def<Borrowed<35>(Obj<31>)>(1552, "addBus");
    c.def<Borrowed<35>(QPoint)>(1553, "addGround");
    c.def<Borrowed<35>(Obj<31>, QColor)>(1554, "addPolyline");
    // The colour comes as three ints here: a call with two arguments runs slot 1554, one with four
    // runs 1555. The other shapes with a colour are paired the same way.
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1555, "addPolyline");
    c.def<Borrowed<35>(Obj<31>, QColor)>(1556, "addPolygon");
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1557, "addPolygon");
    c.def<Borrowed<35>(Obj<31>, QColor)>(1558, "addArc");
    c.def<Borrowed<35>(Obj<31>, int, int, int)>(1559, "addArc");
    c.def<Borrowed<35>(QPoint, QColor, QString)>(1560, "addText");
    c.def<Borrowed<35>(QPoint, int, int, int, QString)>(1561, "addText");
    c.def<Borrowed<35>(QPoint, QString)>(1562, "addPort");
    c.def<Borrowed<35>(QPoint, QString)>(1563, "addBusport");
    c.def<Borrowed<35>(QPoint, QPoint, QColor)>(1564, "addCircle");
    c.def<Borrowed<35>(QPoint, QPoint, int, int, int)>(1565, "addCircle");
    c.def<Borrowed<35>(QPoint, QPoint, QColor)>(1566, "addRect");
    c.def<Borrowed<35>(QPoint, QPoint, int, int, int)>(1567, "addRect");
    c.def<Borrowed<35>(QPoint)>(1568, "addWireLabel");
    c.def<Borrowed<35>(QString, QString, QPoint, Obj<42>, int)>(1569, "addPlacement", arg("name"), arg("lib"), arg("pos"), arg("trans"), arg("level") = 0);
    // Chosen when the first argument is a class 7 object rather than a string. With level omitted,
    // addPlacement(component, pos, trans) sends 0 as the last value.
    c.def<Borrowed<35>(Obj<7>, QPoint, Obj<42>, int)>(1570, "addPlacement", arg("component"), arg("pos"), arg("trans"), arg("level") = 0);
    c.def<QString(QString)>(1571, "getUnusedDevicename");
    c.def<void(Obj<35>)>(1572, "deleteElement");
    c.def<Borrowed<7>()>(1573, "getSheetComponent");
    c.property<QString>(1574, 1575, "sheetName");
    // Start of a walk through the list: thisElement gives a node's element, nextElement the
    // following node, and a null pointer arrives as None.
    c.property<Borrowed<36>>(1576, 1577, "firstElement");
}

} // namespace pyscript
