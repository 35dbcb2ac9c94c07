// Class stringList: one of Korvane's lists of strings.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Lets scripts create and edit objects of handle class 43. The constructor calls slot 1594, reads
// the class's deleter slot and owns the new object, and the other members pass the stored pointer
// to their slots.
void registerstringList(py::module_& m)
{
    Bind<H<43>> c(m);
    c.init<>(1594);
    c.deleter(1595);
    c.def<void(QString)>(1596, "append");
    c.def<QString(int)>(1597, "at");
    c.def<void()>(1598, "clear");
    c.def<bool(QString)>(1599, "contains");
    c.def<void(int, QString)>(1600, "insert");
    // With index omitted, indexOf("a") sends "a" and 0.
    c.def<int(QString, int)>(1601, "indexOf", py::arg("i"), py::arg("index") = 0);
    c.def<void(QString)>(1602, "removeAll");
    c.def<void(int)>(1603, "removeAt");
    c.def<QString(QString)>(1604, "join");
    c.def<void(QString)>(1605, "prepend");
    c.def<int()>(1606, "size");
    c.def<void(int, QString)>(1607, "set");
    c.def<void(int, int)>(1608, "swap");
    c.def<void(int)>(1609, "sortList", py::arg("style") = 0);
    c.def<QString(QString)>(1610, "findMostSimilar");
    c.def<bool(Obj<43>)>(1611, "__eq__");
    c.def<bool(Obj<43>)>(1612, "__ne__");
    // The slot returns nothing; Python gets back the object it was called on, not a copy.
    c.def<Self(Obj<43>)>(1613, "__assign__");
}

} // namespace pyscript
