// Class sheetList: a node of a schematic's list of sheets.
// Module set-up creates it with __bool__; its members, bound with the frame of
// binding.h, go here.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registersheetList(py::module_&) {}

} // namespace pyscript
