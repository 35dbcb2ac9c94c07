// Class elementList3d: a node of a 3-D cell's list of elements.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerelementList3d(py::module_& m)
{
    Bind<H<17>> c(m);
    c.property<Borrowed<17>>(819, 820, "nextElement");
    c.property<Borrowed<15>>(821, 822, "thisElement");
}

} // namespace pyscript
