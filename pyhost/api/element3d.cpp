// Class element3d: an element of the 3-D view.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerelement3d(py::module_&) {}

} // namespace pyscript
