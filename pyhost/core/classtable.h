#pragma once

// The fixed layout of module Tessark and of Korvane's script-API table: the 48
// handle classes with their slot blocks, the owners of the header slots and the
// order in which the 55 classes are created.

namespace pyscript {

constexpr int kApiSlotCount = 1701;
constexpr int kHandleClassCount = 48;
constexpr int kModuleClassCount = 55;
constexpr int kNoSlot = -1;

struct HandleClassInfo {
    const char* name;
    int first, last; // the class's block of slots
    int deleter;     // deleter slot, or kNoSlot for classes scripts cannot create
};

// Indexed by handle index N (the ASCII order of the names, also the order of the blocks).
constexpr HandleClassInfo kHandleClasses[kHandleClassCount] = {
    {"backgroundModule", 15, 51, kNoSlot},  {"barcodeModule", 52, 66, kNoSlot},
    {"booleanHandler", 67, 107, kNoSlot},   {"cell", 108, 282, kNoSlot},
    {"cell3d", 283, 297, kNoSlot},          {"cellList", 298, 301, kNoSlot},
    {"cellList3d", 302, 305, kNoSlot},      {"component", 306, 329, kNoSlot},
    {"components", 330, 339, kNoSlot},      {"console", 340, 342, kNoSlot},
    {"doubleList", 343, 356, 344},          {"drawingField", 357, 592, kNoSlot},
    {"drawingField3d", 593, 622, kNoSlot},  {"drc", 623, 716, kNoSlot},
    {"element", 717, 793, kNoSlot},         {"element3d", 794, 812, kNoSlot},
    {"elementList", 813, 818, kNoSlot},     {"elementList3d", 819, 822, kNoSlot},
    {"extractionModule", 823, 831, kNoSlot}, {"intList", 832, 845, 833},
    {"layer", 846, 875, kNoSlot},           {"layerTranslator", 876, 882, 877},
    {"layers", 883, 908, kNoSlot},          {"layout", 909, 986, kNoSlot},
    {"layout3d", 987, 996, kNoSlot},        {"macro", 997, 999, kNoSlot},
    {"netList", 1000, 1006, kNoSlot},       {"netListDevice", 1007, 1013, kNoSlot},
    {"netListModule", 1014, 1044, kNoSlot}, {"ngspice", 1045, 1058, 1046},
    {"plotData", 1059, 1081, 1060},         {"pointArray", 1082, 1115, 1084},
    {"process", 1116, 1134, kNoSlot},       {"project", 1135, 1150, kNoSlot},
    {"pythonEnv", 1151, 1162, kNoSlot},     {"sElement", 1163, 1192, kNoSlot},
    {"sElementList", 1193, 1196, kNoSlot},  {"schematic", 1197, 1217, kNoSlot},
    {"schematicDisplay", 1218, 1248, kNoSlot}, {"setup", 1249, 1548, 1250},
    {"sheet", 1549, 1577, kNoSlot},         {"sheetList", 1578, 1581, kNoSlot},
    {"strans", 1582, 1593, 1584},           {"stringList", 1594, 1613, 1595},
    {"symbol", 1614, 1630, kNoSlot},        {"textDisplay", 1631, 1644, kNoSlot},
    {"textEdit", 1645, 1671, kNoSlot},      {"view3dModule", 1672, 1700, kNoSlot},
};

constexpr const HandleClassInfo& handleClass(int n) { return kHandleClasses[n]; }

// Header slots 0-14: the run hooks, then slots that members of four classes
// call outside their own blocks.
constexpr int kRunHookBefore = 2;      // runHook2(QString scriptPath)
constexpr int kRunHookOpaque = 0;      // runHook0(void*, void*, void*)
constexpr int kRunHookAfterFirst = 1;  // runHook1()
constexpr int kRunHookAfterLast = 3;   // runHook3()
constexpr int kFirstBlockSlot = 15;

struct HeaderSlotOwner {
    int slot;
    const char* className;
};
constexpr HeaderSlotOwner kHeaderSlotOwners[] = {
    {4, "project"}, {5, "project"},   {6, "project"}, {7, "layout"},  {8, "schematic"},
    {9, "layout"},  {10, "point"},    {11, "point"},  {12, "point"},  {13, "point"},
    {14, "point"},
};

// Names of the 55 classes in the order in which module set-up creates them.
extern const char* const kCreationOrder[kModuleClassCount];

// Handle index of a handle class name, or -1 for a value class or an unknown name.
int handleIndexOf(const char* name);

} // namespace pyscript
