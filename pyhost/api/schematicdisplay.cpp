// Class schematicDisplay: the canvas of a schematic window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Makes handle class 38 usable from Python, with each call going straight to one slot while the
// interpreter lock is held. Sheets come back either as class 40 objects or as class 41 list nodes.
// Both kinds only borrow, so dropping the Python object frees nothing in Korvane.
void registerschematicDisplay(py::module_& m)
{
    Bind<H<38>> c(m);
    c.def<void()>(1218, "scalePlus");
    c.def<void()>(1219, "scaleMinus");
    c.def<void()>(1220, "scrollLeft");
    c.def<void()>(1221, "scrollRight");
    c.def<void()>(1222, "scrollUp");
    c.def<void()>(1223, "scrollDown");
    c.def<void()>(1224, "scaleFull");
    c.def<void(QString, QString, QString)>(1225, "openView");
    c.def<void(QString)>(1226, "openFile");
    c.def<void(QString)>(1227, "saveFile");
    c.def<void(QString)>(1228, "saveScreenshot");
    c.def<QString(QString, QString)>(1229, "generateNetList");
    c.def<void(QString, QString)>(1230, "saveNetList");
    c.def<bool()>(1231, "modified");
    c.def<void()>(1232, "setModifyChanged");
    c.def<void()>(1233, "setModifyAdded");
    c.def<void()>(1234, "setModifySaved");
    c.def<Borrowed<41>()>(1235, "addSheet");
    c.def<void()>(1236, "deleteCurrentSheet");
    c.def<void(Obj<40>)>(1237, "deleteSheet");
    c.def<void(Obj<30>)>(1238, "setProbeMode");
    c.def<bool(QString)>(1239, "setSheet");
    c.def<void()>(1240, "updateNetlist");
    c.def<void()>(1241, "updateCurrentNetlist");
    c.def<void()>(1242, "updateCurrentNetlistDevices");
    // Shares its name with the string overload above; the argument's type picks the slot, and this
    // form returns None instead of a bool.
    c.def<void(Obj<40>)>(1243, "setSheet");
    c.def<Borrowed<40>(QString)>(1244, "findSheet");
    // Null reads as None, but the setter takes Obj<41>, so None cannot be assigned.
    c.property<Borrowed<41>>(1245, 1246, "firstSheet");
    c.property<Borrowed<40>>(1247, 1248, "currentSheet");
}

} // namespace pyscript
