// Class ngspice: a SPICE simulation that a script creates.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerngspice(py::module_& m)
{
    Bind<H<29>> c(m);
    c.init<>(1045);
    c.deleter(1046);
    c.def<bool()>(1047, "available");
    c.def<QString()>(1048, "error");
    c.def<bool(QString)>(1049, "loadCircuit");
    c.def<bool(QString)>(1050, "loadFile");
    c.def<bool(QString)>(1051, "command");
    // A simulation can keep Korvane busy for long.
    c.defUnlocked<bool()>(1052, "run");
    c.def<bool()>(1053, "stop");
    c.def<bool()>(1054, "isRunning");
    c.def<QString()>(1055, "log");
    c.def<QStringList()>(1056, "plots");
    c.def<QStringList()>(1057, "vectors");
    c.def<Owned<30>()>(1058, "results");
}

} // namespace pyscript
