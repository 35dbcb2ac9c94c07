// Class sElementList: a node of a sheet's list of elements.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registersElementList(py::module_&) {}

} // namespace pyscript
