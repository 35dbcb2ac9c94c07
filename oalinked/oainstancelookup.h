#pragma once

#include <QString>

#include <tcl.h>

class oaPlugInMain;

// One instance of a cell view handed to a Tcl script as the kit's Tcl object.
// The design stays open as the plug-in's current design while the object is
// in use; a missing design, top block or instance gives null and leaves no
// design open. Kit failures reach the caller.
Tcl_Obj* lookupInstance(oaPlugInMain& owner, const QString& lib, const QString& cell, const QString& view,
                        const QString& instance);
