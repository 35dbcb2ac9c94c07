// Class pointerInt: a 32-bit integer that Korvane's functions write into.
#include "pointerbox.h"
#include "registration.h"

namespace pyscript {

void registerpointerInt(py::module_& m)
{
    registerPointerBox<int>(m, "pointerInt");
}

} // namespace pyscript
