// Class elementList: a node of a cell's list of elements.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerelementList(py::module_&) {}

} // namespace pyscript
