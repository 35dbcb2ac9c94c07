// Class project: the project with its open windows. Every member is static.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds the static members of class 33 in slots 1135 to 1150, plus 4 to 6 for the current windows.
// Layouts are class 23 handles and schematics class 37; getSchematic and getLayout lead from one
// to the other. The close calls take the same handle types that the new calls return.
void registerproject(py::module_& m)
{
    Bind<H<33>> c(m);
    c.defStatic<Borrowed<23>()>(1135, "newLayout");
    c.defStatic<Borrowed<37>()>(1136, "newSchematic");
    c.defStatic<void(Obj<23>)>(1137, "closeLayout");
    c.defStatic<void(Obj<37>)>(1138, "closeSchematic");
    c.defStatic<Borrowed<37>(Obj<23>)>(1139, "getSchematic");
    c.defStatic<Borrowed<23>(Obj<37>)>(1140, "getLayout");
    c.defStatic<bool(Obj<23>)>(1141, "hasSchematic");
    c.defStatic<Borrowed<46>()>(1142, "getCentralTextEditor");
    // Without an argument centralFirst is false; getCentralTextEditor has no such choice.
    c.defStatic<Borrowed<46>(bool)>(1143, "getOpenTextEditor", py::arg("centralFirst") = false);
    c.defStatic<int()>(1144, "lastReportRang");
    c.defStatic<QString()>(1145, "lastReportText");
    c.defStatic<void()>(1146, "updateMacros");
    // Goes from a layout to its class 24 handle, the type that closeLayout3d expects.
    c.defStatic<Borrowed<24>(Obj<23>)>(1147, "getLayout3d");
    c.defStatic<void(Obj<24>)>(1148, "closeLayout3d");
    c.staticProperty<bool>(1149, 1150, "defaultGui");
    // Takes no handle, so a macro can start here to reach a layout and then its drawing.
    c.defStatic<Borrowed<23>()>(4, "currentLayout");
    c.defStatic<Borrowed<37>()>(5, "currentSchematic");
    c.defStatic<Borrowed<46>()>(6, "currentTextEditor");
}

} // namespace pyscript
