// Class view3dModule: the 3-D view tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Hooks handle class 47 up to Python: extrusion, deposition, block building, rendering, import and
// export each go to one slot. Nothing is checked here beyond argument conversion and a null test
// on the object, so ranges and the order of levels are left to Korvane. Lines with py::arg accept
// keywords; the others take positional arguments only.
void registerview3dModule(py::module_& m)
{
    Bind<H<47>> c(m);
    c.def<void()>(1672, "extrudeCurrentCell");
    c.def<void()>(1673, "extrudeCurrentSelection");
    c.def<void()>(1674, "extrudeCurrentView");
    // The names are part of the script interface, so renaming one breaks calls that use it as a
    // keyword. extrude(3, 0, 100) sends 3, 0, 100, -1.
    c.def<void(int, int, int, int)>(1675, "extrude", py::arg("source"), py::arg("bottomLevel"), py::arg("topLevel"),
                                    py::arg("destLayer") = -1);
    // The edge must be a class 31 object; None does not match.
    c.def<void(int, Obj<31>, int)>(1676, "extrudeCurved", py::arg("source"), py::arg("edge"), py::arg("destLayer") = -1);
    c.def<void(int, int, int, int, int, int)>(1677, "extrudeSlant", py::arg("source"), py::arg("bottomLevel"),
                                              py::arg("topLevel"), py::arg("extensionBottom"), py::arg("extensionTop"),
                                              py::arg("destLayer") = -1);
    // Only source is required: rotate(3) sends 3, 360.0, 0, -1, the int default 360 being
    // converted to double on the call.
    c.def<void(int, double, int, int)>(1678, "rotate", py::arg("source"), py::arg("angle") = 360, py::arg("spiral") = 0,
                                       py::arg("destLayer") = -1);
    c.def<void(int, int, QString)>(1679, "loadModel");
    c.def<void()>(1680, "depositReset");
    // The defaults trail the required values, and egdeCover can be given by keyword while
    // destLayer stays -1.
    c.def<void(int, bool, int, int, double)>(1681, "deposit", py::arg("source"), py::arg("invert"), py::arg("thickness"),
                                             py::arg("destLayer") = -1, py::arg("egdeCover") = 0);
    c.def<void(int, bool, int, int)>(1682, "depositFill", py::arg("soucre"), py::arg("invert"), py::arg("toLevel"),
                                     py::arg("destLayer") = -1);
    c.def<void(int, bool, int)>(1683, "depositSetLevel");
    c.def<void()>(1684, "clearModel");
    c.def<void(int, int, int, int)>(1685, "blockToModel");
    c.def<void(int, int, int, int, int)>(1686, "topRoundedBlockToModel");
    c.def<void(int, int, int, int, int)>(1687, "bottomRoundedBlockToModel");
    // Six ints without names or defaults: their order alone tells them apart, so it must match
    // what the slot expects.
    c.def<void(int, int, int, int, int, int)>(1688, "slantBlockToModel");
    c.def<void()>(1689, "trigger3dRenderAll");
    c.def<void()>(1690, "trigger3dRenderSelect");
    c.def<void()>(1691, "trigger3dRenderAuto");
    c.def<void()>(1692, "trigger3dRenderModel");
    c.def<void()>(1693, "trigger3dRenderView");
    c.def<void()>(1694, "syncView");
    c.def<void()>(1695, "syncUnits");
    c.def<void(QString)>(1696, "export3d");
    c.def<void(QString)>(1697, "import3d");
    c.def<void(QString)>(1698, "loadProcessRecipe");
    c.def<void(QString)>(1699, "saveProcessRecipe");
    c.def<void()>(1700, "runProcess");
}

} // namespace pyscript
