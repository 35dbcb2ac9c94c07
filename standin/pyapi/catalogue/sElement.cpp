// The slots of class sElement.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1163 to 1192, all on an existing pointer. Two of the classes named in makes
// arguments, pointArray and stringList, have their creating and releasing slots in other tables.
void installsElement(RecordingTable& t)
{
    t.install<1163, void(void*, QString, QString)>();
    // Takes the colour as one QColor, while slot 1165 takes three ints in that place.
    t.install<1164, void(void*, QColor)>();
    t.install<1165, void(void*, int, int, int)>();
    t.install<1166, void(void*, bool)>();
    // Slots 1167 to 1181 are fifteen entries with the signature bool(void*). Only the number
    // identifies each, so keep them in sequence when editing.
    t.install<1167, bool(void*)>();
    t.install<1168, bool(void*)>();
    t.install<1169, bool(void*)>();
    t.install<1170, bool(void*)>();
    t.install<1171, bool(void*)>();
    t.install<1172, bool(void*)>();
    t.install<1173, bool(void*)>();
    t.install<1174, bool(void*)>();
    t.install<1175, bool(void*)>();
    t.install<1176, bool(void*)>();
    t.install<1177, bool(void*)>();
    t.install<1178, bool(void*)>();
    t.install<1179, bool(void*)>();
    t.install<1180, bool(void*)>();
    t.install<1181, bool(void*)>();
    t.install<1182, void*(void*)>();
    t.install<1183, QPoint(void*)>();
    // The result is a pointArray and has to be released as one, through slot 1084.
    t.install<1184, void*(void*)>(makes(QStringLiteral("pointArray")));
    t.install<1185, QColor(void*)>();
    t.install<1186, void(void*, QString, QString)>();
    // Slots 1187 to 1189 take the same QString argument and differ in the result: QString, int and
    // double.
    t.install<1187, QString(void*, QString)>();
    t.install<1188, int(void*, QString)>();
    t.install<1189, double(void*, QString)>();
    t.install<1190, void*(void*)>(makes(QStringLiteral("stringList")));
    t.install<1191, QString(void*, QString)>();
    t.install<1192, QPoint(void*, QString)>();
}

} // namespace pyapi
