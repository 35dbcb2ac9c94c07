// Class elementList: a node of a cell's list of elements.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerelementList(py::module_& m)
{
    Bind<H<16>> c(m);
    c.def<Borrowed<16>(short)>(813, "firstOnLayer");
    c.def<Borrowed<16>(short)>(814, "nextOnLayer");
    c.property<Borrowed<14>>(815, 816, "thisElement");
    c.property<Borrowed<16>>(817, 818, "nextElement");
}

} // namespace pyscript
