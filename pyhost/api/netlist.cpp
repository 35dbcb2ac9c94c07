// Class netList: a netlist.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 26, whose devices are counted with devicesCount and fetched one at a time by
// int as class 27 handles.
void registernetList(py::module_& m)
{
    Bind<H<26>> c(m);
    c.def<Owned<43>()>(1000, "getExternalNodes");
    c.def<Owned<43>()>(1001, "getNodes");
    c.def<int(QString)>(1002, "getNode");
    c.def<int()>(1003, "devicesCount");
    c.def<Borrowed<27>(int)>(1004, "getDevice");
    c.property<QString>(1005, 1006, "cellname");
}

} // namespace pyscript
