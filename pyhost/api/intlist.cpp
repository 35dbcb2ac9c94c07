// Class intList: one of Korvane's lists of 32-bit integers.
#include "numberlist.h"
#include "registration.h"

namespace pyscript {

void registerintList(py::module_& m)
{
    registerNumberList<19, int>(m);
}

} // namespace pyscript
