// Class cellList: a node of a layout's list of cells.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registercellList(py::module_& m)
{
    Bind<H<5>> c(m);
    c.property<Borrowed<5>>(298, 299, "nextCell");
    c.property<Borrowed<3>>(300, 301, "thisCell");
}

} // namespace pyscript
