// The slots of class pointArray.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1082 to 1115. Pointers named pointArray come from three places: the two creating
// slots at the top, slot 1106, which takes an existing pointer, and slots 1107 to 1112, which take
// only points and numbers.
void installpointArray(RecordingTable& t)
{
    t.install<1082, void*()>(makes(QStringLiteral("pointArray")));
    // Takes an int but still no object, and gives its result the same name as slot 1082.
    t.install<1083, void*(int)>(makes(QStringLiteral("pointArray")));
    // The single frees entry serves each slot in this table that makes a pointArray.
    t.install<1084, void(void*)>(frees(QStringLiteral("pointArray")));
    t.install<1085, void(void*, double, double, int)>();
    t.install<1086, void(void*, int, int)>();
    t.install<1087, void(void*, QPoint)>();
    t.install<1088, void(void*, QPoint)>();
    t.install<1089, void(void*, QPoint)>();
    t.install<1090, QPoint(void*)>();
    t.install<1091, QPoint(void*)>();
    t.install<1092, QPoint(void*)>();
    t.install<1093, QPoint(void*)>();
    t.install<1094, void(void*)>();
    t.install<1095, void(void*, double, int, int)>();
    t.install<1096, void(void*, double, int, int)>();
    t.install<1097, void(void*, double, int, int)>();
    t.install<1098, void(void*)>();
    // The second parameter is unsigned, not int as in slot 1104, so the two signatures are
    // different types. A negative int passed here would wrap to a large value.
    t.install<1099, void(void*, unsigned, QPoint)>();
    t.install<1100, double(void*)>();
    t.install<1101, QPoint(void*, int)>();
    t.install<1102, void(void*, int)>();
    t.install<1103, void(void*, int, int, int)>();
    t.install<1104, void(void*, int, QPoint)>();
    t.install<1105, int(void*)>();
    // Returns a second object besides the one passed in, so each of the two needs its own release.
    t.install<1106, void*(void*)>(makes(QStringLiteral("pointArray")));
    // Slots 1107 to 1112 have no leading void*; their input is one to four QPoint values followed
    // by numbers.
    t.install<1107, void*(QPoint, QPoint, QPoint, double)>(makes(QStringLiteral("pointArray")));
    // The int comes before the double, so this signature is that of slot 1107 with one int
    // inserted.
    t.install<1108, void*(QPoint, QPoint, QPoint, int, double)>(makes(QStringLiteral("pointArray")));
    t.install<1109, void*(QPoint, int, double)>(makes(QStringLiteral("pointArray")));
    t.install<1110, void*(QPoint, int, int, double)>(makes(QStringLiteral("pointArray")));
    t.install<1111, void*(QPoint, QPoint, QPoint, int)>(makes(QStringLiteral("pointArray")));
    t.install<1112, void*(QPoint, QPoint, QPoint, QPoint, int)>(makes(QStringLiteral("pointArray")));
    // The last three slots take two pointers. Both are void*, so the types do not show which class
    // the second must be.
    t.install<1113, bool(void*, void*)>();
    t.install<1114, bool(void*, void*)>();
    t.install<1115, void(void*, void*)>();
}

} // namespace pyapi
