/*
 * Fixes the sequence in which the module's classes come into being, and turns a class name into
 * its handle index. Module set-up walks the names in order and uses the index, or -1, to choose
 * how each class is declared.
 */
#include "classtable.h"

#include <cstring>

namespace pyscript {

// Value classes and the creatable lists come first so that every later class
// can take and return them.
const char* const kCreationOrder[kModuleClassCount] = {
    "QPoint",        "point",          "QRect",          "rect",          "QColor",
    "pointerInt",    "pointerDouble",  "strans",         "intList",       "doubleList",
    "stringList",    "pointArray",     "layer",          "layers",        "layerTranslator",
    "project",       "setup",          "cellList",       "elementList",   "element",
    "cell",          "drawingField",   "layout",         "booleanHandler", "drc",
    "backgroundModule", "barcodeModule", "extractionModule", "view3dModule", "netListModule",
    "process",       "netListDevice",  "netList",        "sElementList",  "sElement",
    "component",     "components",     "symbol",         "plotData",      "sheetList",
    "sheet",         "schematicDisplay", "schematic",    "console",       "textDisplay",
    "textEdit",      "elementList3d",  "element3d",      "cellList3d",    "cell3d",
    "drawingField3d", "layout3d",      "macro",          "ngspice",       "pythonEnv",
};

// Compares exact, case-sensitive text, so `name` must be a non-null C string. "cell" stops at
// index 3, although "cell3d" and "cellList" follow it; "QPoint" matches nothing and gives -1.
int handleIndexOf(const char* name)
{
    for (int n = 0; n < kHandleClassCount; ++n)
        if (std::strcmp(kHandleClasses[n].name, name) == 0)
            return n;
    return -1;
}

} // namespace pyscript
