/*
 * Declares the functions that fill the script-API table. Each takes the same kind of
 * RecordingTable by reference and installs function types under fixed slot numbers, so the table
 * is all they share. The numbers run on from one class to the next, for example 15 to 51 for
 * backgroundModule and 52 to 66 for barcodeModule, and a new entry must not take a number already
 * used.
 */
#pragma once

// Korvane's side of the script-API table, one file per class of module
// Tessark: the C++ signature of each slot, as Korvane declares its functions.
// A method's function takes the object first. Slots not listed stay empty.

#include "recordingtable.h"

namespace pyapi {

void installpoint(RecordingTable& t);
void installstrans(RecordingTable& t);
void installintList(RecordingTable& t);
void installdoubleList(RecordingTable& t);
void installstringList(RecordingTable& t);
void installpointArray(RecordingTable& t);
void installlayer(RecordingTable& t);
void installlayers(RecordingTable& t);
void installlayerTranslator(RecordingTable& t);
void installproject(RecordingTable& t);
void installsetup(RecordingTable& t);
// Slots 298 to 301; installcellList3d repeats the same four signatures under 302 to 305.
void installcellList(RecordingTable& t);
void installelementList(RecordingTable& t);
void installelement(RecordingTable& t);
// The definition is empty, so the call is valid but adds no slots. installdrawingField is the
// same.
void installcell(RecordingTable& t);
void installdrawingField(RecordingTable& t);
void installlayout(RecordingTable& t);
void installbooleanHandler(RecordingTable& t);
void installdrc(RecordingTable& t);
// The order of these declarations is not the order of the slots: drc, just above, starts at 623
// and this one at 15.
void installbackgroundModule(RecordingTable& t);
void installbarcodeModule(RecordingTable& t);
void installextractionModule(RecordingTable& t);
void installview3dModule(RecordingTable& t);
void installnetListModule(RecordingTable& t);
void installprocess(RecordingTable& t);
void installnetListDevice(RecordingTable& t);
void installnetList(RecordingTable& t);
void installsElementList(RecordingTable& t);
void installsElement(RecordingTable& t);
void installcomponent(RecordingTable& t);
void installcomponents(RecordingTable& t);
void installsymbol(RecordingTable& t);
void installplotData(RecordingTable& t);
void installsheetList(RecordingTable& t);
void installsheet(RecordingTable& t);
void installschematicDisplay(RecordingTable& t);
void installschematic(RecordingTable& t);
void installconsole(RecordingTable& t);
void installtextDisplay(RecordingTable& t);
void installtextEdit(RecordingTable& t);
void installelementList3d(RecordingTable& t);
void installelement3d(RecordingTable& t);
void installcellList3d(RecordingTable& t);
void installcell3d(RecordingTable& t);
void installdrawingField3d(RecordingTable& t);
void installlayout3d(RecordingTable& t);
void installmacro(RecordingTable& t);
void installngspice(RecordingTable& t);
void installpythonEnv(RecordingTable& t);

} // namespace pyapi
