// Class layout3d: the 3-D view window of a layout.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerlayout3d(py::module_& m)
{
    Bind<H<24>> c(m);
    c.def<void()>(987, "closeDesign");
    c.def<void(int, int)>(988, "addFunctionKey");
    c.def<void(int, QString, QString, QString)>(989, "addMacroKey");
    c.def<void(QString, QString, QString)>(990, "addMacroToolButton");
    c.property<QString>(991, 992, "filename");
    c.property<QString>(993, 994, "macroToolbarName");
    c.property<Borrowed<12>>(995, 996, "drawing");
}

} // namespace pyscript
