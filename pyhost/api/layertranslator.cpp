// Class layerTranslator: a layer mapping that a script makes for itself and
// hands to mapLayer of a cell or a drawing field.
#include "binding.h"
#include "registration.h"

namespace pyscript {

void registerlayerTranslator(py::module_& m)
{
    Bind<H<21>> c(m);
    c.init<>(876);
    c.deleter(877);
    c.def<void(int)>(878, "mapAll");
    c.def<int(int)>(879, "map");
    c.def<void(int, int)>(880, "mapLayer");
    c.def<void()>(881, "invert");
    c.def<void()>(882, "clear");
}

} // namespace pyscript
