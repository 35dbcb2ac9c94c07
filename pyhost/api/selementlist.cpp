// Class sElementList: a node of a sheet's list of elements.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registersElementList(py::module_& m)
{
    Bind<H<36>> c(m);
    c.property<Borrowed<36>>(1193, 1194, "nextElement");
    c.property<Borrowed<35>>(1195, 1196, "thisElement");
}

} // namespace pyscript
