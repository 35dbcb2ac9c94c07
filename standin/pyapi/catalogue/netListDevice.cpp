// The slots of class netListDevice.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1007 to 1013, all of them taking a void* first.
void installnetListDevice(RecordingTable& t)
{
    t.install<1007, int(void*)>();
    // Hands out a stringList, whose frees entry is slot 1595 in installstringList.
    t.install<1008, void*(void*)>(makes(QStringLiteral("stringList")));
    t.install<1009, int(void*, QString)>();
    t.install<1010, QString(void*)>();
    t.install<1011, void(void*, QString)>();
    t.install<1012, QString(void*)>();
    t.install<1013, void(void*, QString)>();
}

} // namespace pyapi
