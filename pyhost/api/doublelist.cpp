// Class doubleList: one of Korvane's lists of doubles.
#include "numberlist.h"
#include "registration.h"

namespace pyscript {

void registerdoubleList(py::module_& m)
{
    registerNumberList<10, double>(m);
}

} // namespace pyscript
