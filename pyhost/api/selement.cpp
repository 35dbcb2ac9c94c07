// Class sElement: an element of a schematic sheet or symbol.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Exposes handle class 35 to Python: type tests, colour, points and parameters each go to their
// own slot. Results differ in ownership, since the component is borrowed from Korvane while the
// point list and the parameter list belong to the script.
void registersElement(py::module_& m)
{
    Bind<H<35>> c(m);
    c.def<void(QString, QString)>(1163, "addParameter");
    c.def<void(QColor)>(1164, "setColor");
    // The argument count tells the overloads apart: setColor(255, 0, 0) runs slot 1165,
    // setColor(color) runs slot 1164.
    c.def<void(int, int, int)>(1165, "setColor");
    c.def<void(bool)>(1166, "setGlobal");
    c.def<bool()>(1167, "isPortOrBusport");
    c.def<bool()>(1168, "isArc");
    c.def<bool()>(1169, "isCircle");
    c.def<bool()>(1170, "isWire");
    c.def<bool()>(1171, "isBus");
    c.def<bool()>(1172, "isPort");
    c.def<bool()>(1173, "isText");
    c.def<bool()>(1174, "isRect");
    c.def<bool()>(1175, "isGround");
    c.def<bool()>(1176, "isPolygon");
    c.def<bool()>(1177, "isPolyline");
    c.def<bool()>(1178, "isBusport");
    c.def<bool()>(1179, "isDevice");
    c.def<bool()>(1180, "isWireLabel");
    c.def<bool()>(1181, "isGlobal");
    c.def<Borrowed<7>()>(1182, "getComponent");
    // PlainQPoint yields a QPoint in Python, whereas getPortPos below yields a PyPoint.
    c.def<PlainQPoint()>(1183, "getPoint");
    c.def<Owned<31>()>(1184, "getPoints");
    c.def<QColor()>(1185, "getColor");
    c.def<void(QString, QString)>(1186, "setParameter");
    c.def<QString(QString)>(1187, "getParameter");
    c.def<int(QString)>(1188, "getIntParameter");
    c.def<double(QString)>(1189, "getDoubleParameter");
    // Owned<43> compiles only because class 43 has a deleter slot, through which the list is
    // freed.
    c.def<Owned<43>()>(1190, "getParameterList");
    c.def<QString(QString)>(1191, "getParsedParameter");
    c.def<QPoint(QString)>(1192, "getPortPos");
}

} // namespace pyscript
