// Class extractionModule: the extraction tool of a layout window.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerextractionModule(py::module_&) {}

} // namespace pyscript
