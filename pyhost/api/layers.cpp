// Class layers: Korvane's layer table, reached only through static members.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Binds the static members of class 22 in slots 883 to 908. num and number turn an int into a
// class 20 handle, while findLayer turns a string into an int. The technologyLayer calls work on
// ints alone and return no object.
void registerlayers(py::module_& m)
{
    Bind<H<22>> c(m);
    c.defStatic<Borrowed<20>(int)>(883, "num");
    c.defStatic<Borrowed<20>(int)>(884, "number");
    c.defStatic<int(QString)>(885, "findLayer");
    c.defStatic<void()>(886, "showAllLayer");
    c.defStatic<void()>(887, "hideAllLayer");
    c.defStatic<void()>(888, "enableAllLayer");
    c.defStatic<void()>(889, "disableAllLayer");
    c.defStatic<void()>(890, "reset3dView");
    c.defStatic<int()>(891, "layerMax");
    // This call and the next two need a class 11 handle, the type that a layout's drawing property
    // returns.
    c.defStatic<void(Obj<11>)>(892, "disableUnusedLayers");
    c.defStatic<void(Obj<11>)>(893, "hideUnusedLayers");
    c.defStatic<void(Obj<11>)>(894, "hideCurrentUnusedLayers");
    c.defStatic<void()>(895, "technologyLevelFrom3d");
    c.defStatic<void()>(896, "technologyLayerRemoveAll");
    c.defStatic<void(int, int)>(897, "technologyLayerAdd");
    // Has one int more than technologyLayerGetParameter, whose result is the value read back.
    c.defStatic<void(int, int, int)>(898, "technologyLayerSetParameter");
    c.defStatic<int(int, int)>(899, "technologyLayerGetParameter");
    c.defStatic<int(int)>(900, "technologyLayerGetType");
    c.defStatic<int(int)>(901, "technologyLayerConductorSpaceing");
    c.defStatic<int(int)>(902, "technologyLayerConductorSize");
    c.defStatic<int()>(903, "maxLevel");
    c.defStatic<int(int)>(904, "findLevel");
    c.defStatic<int()>(905, "globalVia");
    c.defStatic<bool(QString)>(906, "importLayerSettings");
    // Belongs to the class, so a script assigns it there, as in layers.displayedLayers = 3.
    c.staticProperty<int>(907, 908, "displayedLayers");
}

} // namespace pyscript
