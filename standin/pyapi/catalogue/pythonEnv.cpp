// The slots of class pythonEnv.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1151 to 1162, which exchange only QString, QStringList, int and bool, so no object
// lifetime is involved.
void installpythonEnv(RecordingTable& t)
{
    t.install<1151, QString()>();
    t.install<1152, QString()>();
    t.install<1153, QString()>();
    t.install<1154, bool()>();
    t.install<1155, bool()>();
    t.install<1156, bool(QString)>();
    t.install<1157, int(QString)>();
    t.install<1158, int(QString)>();
    t.install<1159, QString()>();
    t.install<1160, int(QString)>();
    // Adds a QStringList to the signature of slot 1160.
    t.install<1161, int(QString, QStringList)>();
    t.install<1162, QString()>();
}

} // namespace pyapi
