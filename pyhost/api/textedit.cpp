// Class textEdit: a text editor window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 46, covering menus, tool bars, keys and file handling. The drawing property
// hands out a borrowed class 45 object that has its own set of members. Every slot runs with the
// interpreter lock held, so other Python threads wait until it returns.
void registertextEdit(py::module_& m)
{
    Bind<H<46>> c(m);
    c.def<void(QString, QString)>(1645, "menuAdd");
    c.def<void(int, int)>(1646, "addFunctionKey");
    c.def<void(int, QString, QString, QString)>(1647, "addMacroKey");
    c.def<void(QString, QString, QString)>(1648, "addMacroToolButton");
    c.def<void(QString, QString)>(1649, "toolBarAdd");
    c.def<void(QString)>(1650, "showToolBar");
    c.def<void(QString)>(1651, "hideToolBar");
    c.def<int()>(1652, "countFiles");
    c.def<int(QString)>(1653, "findFile");
    // Calling it without an argument sends false.
    c.def<void(bool)>(1654, "needKorvane", py::arg("newOne") = false);
    c.def<void(bool)>(1655, "needDrevanto", py::arg("newOne") = false);
    c.def<void()>(1656, "save");
    c.def<void()>(1657, "saveAs");
    c.def<void(QString)>(1658, "open");
    c.def<void(int)>(1659, "setFile");
    c.def<void()>(1660, "newFile");
    c.def<void()>(1661, "newDoc");
    c.def<void()>(1662, "closeFile");
    c.def<void(QString)>(1663, "setText");
    c.def<void(QString)>(1664, "setLexer");
    c.def<void()>(1665, "reload");
    // Reading wraps the pointer in a new object; assigning accepts a class 45 object but not None.
    c.property<Borrowed<45>>(1666, 1667, "drawing");
    c.property<QString>(1668, 1669, "macroToolbarName");
    c.property<QString>(1670, 1671, "filename");
}

} // namespace pyscript
