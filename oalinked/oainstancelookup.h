#pragma once

#include <QString>

#include <tcl.h>

// One instance of a cell view handed to a Tcl script as the kit's Tcl object.
// The design stays open while the object is in use, apart from the plug-in's
// current design; a missing design, top block or instance gives null and
// leaves no design open. Kit failures reach the caller.
Tcl_Obj* lookupInstance(const QString& lib, const QString& cell, const QString& view, const QString& instance);
