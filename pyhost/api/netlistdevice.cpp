// Class netListDevice: a device of a netlist.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registernetListDevice(py::module_& m)
{
    Bind<H<27>> c(m);
    c.def<int()>(1007, "connectionsCount");
    c.def<Owned<43>()>(1008, "getConnectionNames");
    c.def<int(QString)>(1009, "getNode");
    c.property<QString>(1010, 1011, "devicename");
    c.property<QString>(1012, 1013, "cellname");
}

} // namespace pyscript
