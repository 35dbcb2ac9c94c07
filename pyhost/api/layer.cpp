// Class layer: one of Korvane's layers (colour, style, 3-D level, visibility,
// mapping), handed out by layers.num and layers.number.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 20 in slots 846 to 875. No constructor is bound here, so a script works on
// layers it is handed. Methods cover colour, style, the 3-D view and datatypes, while name,
// visibility, shortkey and mapping are properties.
void registerlayer(py::module_& m)
{
    Bind<H<20>> c(m);
    c.def<void(int, int)>(846, "set3dView");
    c.def<int()>(847, "get3dLevel");
    c.def<int()>(848, "get3dThickness");
    c.def<void()>(849, "enable");
    c.def<void()>(850, "disable");
    c.def<void(int, int, int)>(851, "setColor");
    // Same name as slot 851; one string selects this form, three ints the other.
    c.def<void(QString)>(852, "setColor");
    c.def<int()>(853, "red");
    c.def<int()>(854, "green");
    c.def<int()>(855, "blue");
    c.def<void(int)>(856, "setStyle");
    c.def<int()>(857, "getStyle");
    c.def<bool()>(858, "isEnabled");
    c.def<bool()>(859, "isConductor");
    c.def<bool()>(860, "isVia");
    // Takes an int, unlike the visible property, which is read and written without an argument.
    c.def<bool(int)>(861, "isVisible");
    c.def<void(int, int)>(862, "setDatatypesVisible");
    c.def<void()>(863, "setDatatypesVisibleAll");
    c.def<void(int, int)>(864, "setDatatypesInvisible");
    c.def<void(QString)>(865, "setCustomStyle");
    c.property<QString>(866, 867, "name");
    c.property<bool>(868, 869, "visible");
    c.property<QString>(870, 871, "shortkey");
    // Target layer and target datatype are separate properties, so changing both takes two
    // assignments.
    c.property<int>(872, 873, "mapToLayer");
    c.property<int>(874, 875, "mapToDatatype");
}

} // namespace pyscript
