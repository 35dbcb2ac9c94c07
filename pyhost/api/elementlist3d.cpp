// Class elementList3d: a node of a 3-D cell's list of elements.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerelementList3d(py::module_&) {}

} // namespace pyscript
