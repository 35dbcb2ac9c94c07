// The slots of class process.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1116 to 1134. None has a void* as first parameter; where one occurs, in slots 1116,
// 1118 and 1121, it follows at least one QString.
void installprocess(RecordingTable& t)
{
    t.install<1116, int(QString, void*)>();
    t.install<1117, QString(QString)>();
    t.install<1118, void(QString, void*)>();
    t.install<1119, QString(QString)>();
    t.install<1120, int(QString, QString)>();
    t.install<1121, bool(QString, QString, void*, QString)>();
    t.install<1122, QString()>();
    t.install<1123, QString()>();
    t.install<1124, QString()>();
    // The one slot here with a makes argument; its stringList is released through slot 1595.
    t.install<1125, void*()>(makes(QStringLiteral("stringList")));
    t.install<1126, bool(QString)>();
    t.install<1127, void(QString)>();
    t.install<1128, QString(QString)>();
    // Takes its list as a QStringList value, not as a stringList pointer.
    t.install<1129, QString(QString, QStringList)>();
    t.install<1130, QString(QString)>();
    t.install<1131, bool()>();
    t.install<1132, bool()>();
    t.install<1133, bool()>();
    t.install<1134, bool(QString)>();
}

} // namespace pyapi
