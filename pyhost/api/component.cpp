// Class component: a schematic component.
#include "binding.h"
#include "registration.h"

namespace pyscript {

// Registers the schematic component's calls with the Python module. Name and library are reached
// through getter and setter methods, with setNameLibrary taking both at once, while the
// descriptive texts are plain properties.
void registercomponent(py::module_& m)
{
    using py::arg;
    Bind<H<7>> c(m);
    c.def<void(QString)>(306, "setName");
    c.def<void(QString)>(307, "setLibrary");
    c.def<QString()>(308, "getLibrary");
    c.def<QString()>(309, "getName");
    c.def<void(QString, QString)>(310, "setNameLibrary");
    // The position defaults to 0 here and in getSymbol, so scripts that leave it out set and read
    // the same symbol.
    c.def<void(Obj<40>, int)>(311, "setSymbol", arg("sheet"), arg("pos") = 0);
    c.def<Borrowed<44>(int)>(312, "getSymbol", arg("pos") = 0);
    c.def<void(Obj<26>)>(313, "createSymbol");
    c.def<void(QString, QString)>(314, "setNetlist");
    c.def<void(QString, QString)>(315, "setModel");
    c.property<QString>(316, 317, "description");
    c.property<QString>(318, 319, "label");
    c.property<QString>(320, 321, "prefix");
    c.property<QString>(322, 323, "layout");
    c.property<QString>(324, 325, "extractionMethod");
    c.property<QString>(326, 327, "extractionParameter");
    c.property<QString>(328, 329, "extractionDeviceParameter");
}

} // namespace pyscript
