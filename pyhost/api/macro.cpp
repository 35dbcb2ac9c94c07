// Class macro: the macro that is running. Every member is static.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registermacro(py::module_& m)
{
    Bind<H<25>> c(m);
    c.defStatic<QString()>(997, "filename");
    c.defStatic<bool()>(998, "isAutostart");
    c.defStatic<QString()>(999, "trigger");
}

} // namespace pyscript
