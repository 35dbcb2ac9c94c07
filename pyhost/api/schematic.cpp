// Class schematic: a schematic window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Attaches the members of handle class 37 to a Python class that must already exist in the module,
// because Bind looks it up by name. A call converts its arguments, puts the object's Korvane
// pointer first and runs the slot with the interpreter lock held.
void registerschematic(py::module_& m)
{
    Bind<H<37>> c(m);
    c.def<void(int)>(1197, "addToolBarBreak");
    c.def<void(int, int)>(1198, "addFunctionKey");
    c.def<void(int, QString, QString, QString)>(1199, "addMacroKey");
    c.def<void(QString, QString, QString)>(1200, "addMacroToolButton");
    c.def<void(QString, QString)>(1201, "toolBarAdd");
    c.def<bool(int)>(1202, "resetShortcut");
    c.def<void(QString, QString)>(1203, "menuAdd");
    c.def<void(QString)>(1204, "hideToolBar");
    c.def<void(QString)>(1205, "showToolBar");
    c.def<void(Obj<23>)>(1206, "toLayout");
    c.def<void(QString, bool)>(1207, "setMenuEnabled");
    c.def<void(QString, bool)>(1208, "setToolbarEnabled");
    c.def<void(QString)>(1209, "setToolbarState");
    c.def<QString()>(1210, "getToolbarState");
    c.def<QString(QString)>(1211, "generateNetList");
    c.def<void(QString, QString)>(1212, "saveNetList");
    c.def<bool(QString, QString)>(1213, "setShortcut");
    c.property<QString>(1214, 1215, "filename");
    c.property<QString>(1216, 1217, "macroToolbarName");
    // There is no setter slot, so assigning to it from Python fails. A null pointer from slot 8
    // reads as None.
    c.propertyReadOnly<Borrowed<38>>(8, "drawing");
}

} // namespace pyscript
