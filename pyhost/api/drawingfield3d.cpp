// Class drawingField3d: the drawing field of a 3-D layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the 3-D drawing field's calls with the Python module. Scripts add or load cells,
// select among them and read or set the view's units and scale through properties.
void registerdrawingField3d(py::module_& m)
{
    Bind<H<12>> c(m);
    c.def<Borrowed<6>()>(593, "addCell");
    c.def<void()>(594, "deleteAllCell");
    c.def<bool()>(595, "isEmpty");
    c.def<void()>(596, "showOriginToggle");
    c.def<void()>(597, "scaleFull");
    // Read-only; the state is changed through the three setModify calls that follow.
    c.def<bool()>(598, "modified");
    c.def<void()>(599, "setModifyChanged");
    c.def<void()>(600, "setModifyAdded");
    c.def<void()>(601, "setModifySaved");
    c.def<void()>(602, "selectAll");
    c.def<void()>(603, "selectVisible");
    c.def<void()>(604, "deselectAll");
    c.def<void()>(605, "meshSelect");
    c.def<void()>(606, "meshDeselect");
    c.def<void()>(607, "invertSelect");
    c.def<void(QString)>(608, "openFile");
    c.def<void(QString)>(609, "saveFile");
    c.def<bool(int)>(610, "booleanSelected");
    c.property<double>(611, 612, "databaseunits");
    c.property<double>(613, 614, "userunits");
    c.property<bool>(615, 616, "showOrigin");
    c.property<double>(617, 618, "zScale");
    c.property<Borrowed<4>>(619, 620, "currentCell");
    // This is a list node, the type addCell returns, whereas currentCell is the cell itself.
    // Scripts walk on with nextCell and reach each cell through thisCell.
    c.property<Borrowed<6>>(621, 622, "firstCell");
}

} // namespace pyscript
