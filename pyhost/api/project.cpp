// Class project: the project with its open windows.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerproject(py::module_&) {}

} // namespace pyscript
