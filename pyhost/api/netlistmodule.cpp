// Class netListModule: the netlist tool of a layout window.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds handle class 28 in slots 1014 to 1044. Loaded, schematic and extracted netlists are
// fetched by a string as class 26 handles, and saveNetlist accepts such a handle. The comparison
// calls return nothing; results are fetched separately with getLVSResults.
void registernetListModule(py::module_& m)
{
    Bind<H<28>> c(m);
    c.def<void(QString)>(1014, "libraryAdd");
    c.def<QStringList()>(1015, "getLibrary");
    c.def<void()>(1016, "libraryRemoveAll");
    // Shares its name with a static member of layers, but this one has its own slot and is called
    // on a netlist tool.
    c.def<void()>(1017, "technologyLayerRemoveAll");
    c.def<void(int, int)>(1018, "technologyLayerAdd");
    c.def<void(int, int, int)>(1019, "technologyLayerSetParameter");
    c.def<int(int)>(1020, "technologyLayerConductorSpaceing");
    c.def<int(int)>(1021, "technologyLayerConductorSize");
    c.def<void(QString)>(1022, "netlistLoad");
    c.def<void(QString, int)>(1023, "netlistSave");
    c.def<void(Obj<26>, QString, QString)>(1024, "saveNetlist");
    c.def<void(QString, QString)>(1025, "addLVSList");
    c.def<void()>(1026, "clearLVSList");
    c.def<void()>(1027, "lvs");
    c.def<void()>(1028, "layoutVersusSchematic");
    c.def<void()>(1029, "layoutVersusNetlist");
    c.def<Owned<43>()>(1030, "getLVSResults");
    c.def<void(QString, int)>(1031, "extractedNetlistSave");
    c.def<void()>(1032, "buildConnect");
    c.def<void()>(1033, "editExtractedNetList");
    c.def<Borrowed<26>(QString)>(1034, "getLoadedNetList");
    c.def<Borrowed<26>(QString)>(1035, "getSchematicNetList");
    c.def<Borrowed<26>(QString)>(1036, "getExtractedNetList");
    c.def<void()>(1037, "extractNetList");
    c.def<void(bool, bool, int, int)>(1038, "autoPlace");
    c.def<void()>(1039, "autoRoute");
    // The optional int is a second overload here, not a default argument, so each form has its own
    // slot.
    c.def<void(int)>(1040, "autoRoute");
    c.def<void(QString)>(1041, "autoRouteNode");
    c.def<void(QString, int)>(1042, "autoRouteNode");
    c.def<bool(QString, QPoint, Obj<42>)>(1043, "placeDevice");
    // Takes a device handle of class 27, as netList.getDevice returns, where slot 1043 takes a
    // string. Both also need a point and a class 42 transformation.
    c.def<bool(Obj<27>, QPoint, Obj<42>)>(1044, "placeDevice");
}

} // namespace pyscript
