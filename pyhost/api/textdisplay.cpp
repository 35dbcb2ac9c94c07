// Class textDisplay: the text display of a text editor window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Connects handle class 45 to Python so that scripts can reach its text, files and state flags. A
// call on an object whose pointer is null raises a runtime error before any slot runs.
void registertextDisplay(py::module_& m)
{
    Bind<H<45>> c(m);
    c.def<void(QString)>(1631, "setLexer");
    c.def<void(QString)>(1632, "saveFile");
    c.def<void(QString)>(1633, "openFile");
    c.def<void(QString)>(1634, "setText");
    c.def<bool()>(1635, "modified");
    c.def<void()>(1636, "setModifyChanged");
    c.def<void()>(1637, "setModifyAdded");
    c.def<void()>(1638, "setModifySaved");
    c.def<QString()>(1639, "text");
    c.def<void(QString)>(1640, "convert");
    // Reading runs slot 1641 and assigning runs 1642, so swapping the numbers would call each with
    // the wrong signature.
    c.property<QString>(1641, 1642, "fileName");
    c.property<QString>(1643, 1644, "title");
}

} // namespace pyscript
