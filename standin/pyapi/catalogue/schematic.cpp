// The slots of class schematic.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1197 to 1217 and, at the end, slot 8. All take a void* first, and none has a makes
// or frees argument.
void installschematic(RecordingTable& t)
{
    t.install<1197, void(void*, int)>();
    t.install<1198, void(void*, int, int)>();
    // The int precedes three strings; slot 1200 takes the strings alone. Slots 927 and 929 in
    // installlayout have the same two shapes.
    t.install<1199, void(void*, int, QString, QString, QString)>();
    t.install<1200, void(void*, QString, QString, QString)>();
    t.install<1201, void(void*, QString, QString)>();
    t.install<1202, bool(void*, int)>();
    t.install<1203, void(void*, QString, QString)>();
    t.install<1204, void(void*, QString)>();
    t.install<1205, void(void*, QString)>();
    t.install<1206, void(void*, void*)>();
    t.install<1207, void(void*, QString, bool)>();
    t.install<1208, void(void*, QString, bool)>();
    t.install<1209, void(void*, QString)>();
    t.install<1210, QString(void*)>();
    t.install<1211, QString(void*, QString)>();
    t.install<1212, void(void*, QString, QString)>();
    t.install<1213, bool(void*, QString, QString)>();
    // Two pairs follow, 1214 with 1215 and 1216 with 1217, each returning and then taking a
    // QString.
    t.install<1214, QString(void*)>();
    t.install<1215, void(void*, QString)>();
    t.install<1216, QString(void*)>();
    t.install<1217, void(void*, QString)>();
    // Stands outside the number sequence, between slots 7 and 9 of installlayout, and has the
    // signature of slot 7.
    t.install<8, void*(void*)>();
}

} // namespace pyapi
