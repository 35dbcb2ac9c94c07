// Class layout3d: the 3-D view window of a layout.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerlayout3d(py::module_&) {}

} // namespace pyscript
