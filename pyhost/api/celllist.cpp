// Class cellList: a node of a layout's list of cells.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registercellList(py::module_&) {}

} // namespace pyscript
