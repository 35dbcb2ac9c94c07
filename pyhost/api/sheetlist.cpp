// Class sheetList: a node of a schematic's list of sheets.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registersheetList(py::module_& m)
{
    Bind<H<41>> c(m);
    c.property<Borrowed<40>>(1578, 1579, "thisSheet");
    c.property<Borrowed<41>>(1580, 1581, "nextSheet");
}

} // namespace pyscript
