// Class pointerDouble: a double that Korvane's functions write into.
#include "pointerbox.h"
#include "registration.h"

namespace pyscript {

void registerpointerDouble(py::module_& m)
{
    registerPointerBox<double>(m, "pointerDouble");
}

} // namespace pyscript
