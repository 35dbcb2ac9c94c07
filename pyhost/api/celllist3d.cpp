// Class cellList3d: a node of the 3-D view's list of cells.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registercellList3d(py::module_& m)
{
    Bind<H<6>> c(m);
    c.property<Borrowed<6>>(302, 303, "nextCell");
    c.property<Borrowed<4>>(304, 305, "thisCell");
}

} // namespace pyscript
