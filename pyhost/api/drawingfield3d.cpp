// Class drawingField3d: the drawing field of the 3-D view.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerdrawingField3d(py::module_&) {}

} // namespace pyscript
