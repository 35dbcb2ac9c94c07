// Class element3d: an element of the 3-D view.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 15 in slots 794 to 812: kind tests, selection, layer, colour and name access,
// and three calls that add geometry from point arrays.
void registerelement3d(py::module_& m)
{
    Bind<H<15>> c(m);
    c.def<bool()>(794, "isCellref");
    c.def<bool()>(795, "isMesh");
    c.def<void()>(796, "selectAll");
    c.def<void()>(797, "deselectAll");
    c.def<int()>(798, "getLayer");
    c.def<void(int)>(799, "setLayer");
    c.def<bool()>(800, "isVisible");
    c.def<int()>(801, "getColorRed");
    c.def<int()>(802, "getColorGreen");
    c.def<int()>(803, "getColorBlue");
    c.def<QString()>(804, "getName");
    c.def<void(QString)>(805, "setName");
    c.def<void(Obj<31>, int, bool)>(806, "addPointArray");
    c.def<void(Obj<31>, int, int)>(807, "addSide");
    // Takes two point arrays where addSide takes one, then the same two ints, so the ints move one
    // position to the right.
    c.def<void(Obj<31>, Obj<31>, int, int)>(808, "addSlantSide");
    c.property<bool>(809, 810, "visible");
    c.property<bool>(811, 812, "select");
}

} // namespace pyscript
