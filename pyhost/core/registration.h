#pragma once

// One registration function per class of module Tessark; module set-up calls
// them once each, in the fixed creation order, after creating all 55 classes.
// Each lives in its own file in pyhost/api/.

#include <pybind11/pybind11.h>

namespace pyscript {

// Value classes and the script-creatable classes of the core.
void registerQPoint(pybind11::module_& m);
void registerpoint(pybind11::module_& m);
void registerQRect(pybind11::module_& m);
void registerrect(pybind11::module_& m);
void registerQColor(pybind11::module_& m);
void registerpointerInt(pybind11::module_& m);
void registerpointerDouble(pybind11::module_& m);
void registerstrans(pybind11::module_& m);
void registerintList(pybind11::module_& m);
void registerdoubleList(pybind11::module_& m);
void registerstringList(pybind11::module_& m);
void registerpointArray(pybind11::module_& m);

// Classes of Korvane's application objects, layouts, cells, schematics,
// verification, settings and 3-D view.
void registerlayer(pybind11::module_& m);
void registerlayers(pybind11::module_& m);
void registerlayerTranslator(pybind11::module_& m);
void registerproject(pybind11::module_& m);
void registersetup(pybind11::module_& m);
void registercellList(pybind11::module_& m);
void registerelementList(pybind11::module_& m);
void registerelement(pybind11::module_& m);
void registercell(pybind11::module_& m);
void registerdrawingField(pybind11::module_& m);
void registerlayout(pybind11::module_& m);
void registerbooleanHandler(pybind11::module_& m);
void registerdrc(pybind11::module_& m);
void registerbackgroundModule(pybind11::module_& m);
void registerbarcodeModule(pybind11::module_& m);
void registerextractionModule(pybind11::module_& m);
void registerview3dModule(pybind11::module_& m);
void registernetListModule(pybind11::module_& m);
void registerprocess(pybind11::module_& m);
void registernetListDevice(pybind11::module_& m);
void registernetList(pybind11::module_& m);
void registersElementList(pybind11::module_& m);
void registersElement(pybind11::module_& m);
void registercomponent(pybind11::module_& m);
void registercomponents(pybind11::module_& m);
void registersymbol(pybind11::module_& m);
void registerplotData(pybind11::module_& m);
void registersheetList(pybind11::module_& m);
void registersheet(pybind11::module_& m);
void registerschematicDisplay(pybind11::module_& m);
void registerschematic(pybind11::module_& m);
void registerconsole(pybind11::module_& m);
void registertextDisplay(pybind11::module_& m);
void registertextEdit(pybind11::module_& m);
void registerelementList3d(pybind11::module_& m);
void registerelement3d(pybind11::module_& m);
void registercellList3d(pybind11::module_& m);
void registercell3d(pybind11::module_& m);
void registerdrawingField3d(pybind11::module_& m);
void registerlayout3d(pybind11::module_& m);
void registermacro(pybind11::module_& m);
void registerngspice(pybind11::module_& m);
void registerpythonEnv(pybind11::module_& m);

// Creates the 55 classes in their order (handle classes with __bool__), calls
// the registration functions in the same order and checks the slot use.
// Throws std::runtime_error when a class does not use exactly its slots.
void registerAll(pybind11::module_& m);

} // namespace pyscript
