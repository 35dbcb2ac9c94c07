// Class console: Korvane's console. Every member is static.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerconsole(py::module_& m)
{
    Bind<H<9>> c(m);
    c.defStatic<bool(QString, QString, Obj<43>)>(340, "openConsole");
    c.defStatic<bool(QString)>(341, "exists");
    c.defStatic<void(QString, QString)>(342, "send");
}

} // namespace pyscript
