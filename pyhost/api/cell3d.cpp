// Class cell3d: a cell of the 3-D view, with its selection and element list.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registercell3d(py::module_& m)
{
    Bind<H<4>> c(m);
    c.def<void(QString)>(283, "selectCellref");
    c.def<void()>(284, "selectAll");
    c.def<void()>(285, "invertSelect");
    c.def<void()>(286, "selectVisible");
    c.def<void()>(287, "deselectAll");
    c.def<void()>(288, "meshSelect");
    c.def<void()>(289, "meshDeselect");
    c.def<void()>(290, "deleteSelect");
    c.def<void(int)>(291, "mirrorSelect");
    c.def<void(int, int, int)>(292, "moveSelect");
    c.def<void(double, int, int, int)>(293, "rotateSelect");
    c.property<Borrowed<17>>(294, 295, "firstElement");
    c.property<QString>(296, 297, "cellName");
}

} // namespace pyscript
