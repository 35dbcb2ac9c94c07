// Class cellList3d: a node of the 3-D view's list of cells.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registercellList3d(py::module_&) {}

} // namespace pyscript
