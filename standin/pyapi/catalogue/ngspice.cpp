// The slots of class ngspice.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1045 to 1058: creation and release first, then slots that take the created pointer.
void installngspice(RecordingTable& t)
{
    t.install<1045, void*()>(makes(QStringLiteral("ngspice")));
    t.install<1046, void(void*)>(frees(QStringLiteral("ngspice")));
    t.install<1047, bool(void*)>();
    t.install<1048, QString(void*)>();
    t.install<1049, bool(void*, QString)>();
    t.install<1050, bool(void*, QString)>();
    t.install<1051, bool(void*, QString)>();
    t.install<1052, bool(void*)>();
    t.install<1053, bool(void*)>();
    t.install<1054, bool(void*)>();
    t.install<1055, QString(void*)>();
    // This slot and 1057 return a QStringList by value, with no class name needed.
    t.install<1056, QStringList(void*)>();
    t.install<1057, QStringList(void*)>();
    // Creates an object of another class. The frees entry for plotData is slot 1060 in
    // installplotData, not slot 1046.
    t.install<1058, void*(void*)>(makes(QStringLiteral("plotData")));
}

} // namespace pyapi
