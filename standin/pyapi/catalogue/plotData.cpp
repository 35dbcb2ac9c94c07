// The slots of class plotData.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1059 to 1081. Objects named plotData come from slot 1059 and also from slot 1058 in
// installngspice.
void installplotData(RecordingTable& t)
{
    t.install<1059, void*()>(makes(QStringLiteral("plotData")));
    // The name matches both of those creating slots, so one release entry covers pointers from
    // either.
    t.install<1060, void(void*)>(frees(QStringLiteral("plotData")));
    t.install<1061, void(void*, QString, QString)>();
    t.install<1062, QString(void*)>();
    // Slots 1063 and 1064, then 1065 and 1066, pair a QString result with a QString argument.
    t.install<1063, QString(void*)>();
    t.install<1064, void(void*, QString)>();
    t.install<1065, QString(void*)>();
    t.install<1066, void(void*, QString)>();
    t.install<1067, QString(void*, QString)>();
    t.install<1068, QString(void*)>();
    t.install<1069, QString(void*)>();
    t.install<1070, QString(void*)>();
    t.install<1071, void(void*)>();
    t.install<1072, bool(void*)>();
    t.install<1073, void(void*, QString, QString, void*)>();
    t.install<1074, int(void*)>();
    // Slots 1075 to 1077 take an int and return a QString, all with one signature.
    t.install<1075, QString(void*, int)>();
    t.install<1076, QString(void*, int)>();
    t.install<1077, QString(void*, int)>();
    t.install<1078, int(void*)>();
    t.install<1079, int(void*, QString)>();
    t.install<1080, void(void*, QString)>();
    // The result is named doubleList, so it is a separate object and not covered by the release of
    // the plotData.
    t.install<1081, void*(void*, int)>(makes(QStringLiteral("doubleList")));
}

} // namespace pyapi
