// The slots of class netList.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1000 to 1006 for work on an existing pointer; there is no creating slot for netList
// itself.
void installnetList(RecordingTable& t)
{
    // The result is named as a stringList, not as the class of this table.
    t.install<1000, void*(void*)>(makes(QStringLiteral("stringList")));
    t.install<1001, void*(void*)>(makes(QStringLiteral("stringList")));
    t.install<1002, int(void*, QString)>();
    t.install<1003, int(void*)>();
    // Returns a pointer with no class name attached, unlike slots 1000 and 1001.
    t.install<1004, void*(void*, int)>();
    t.install<1005, QString(void*)>();
    t.install<1006, void(void*, QString)>();
}

} // namespace pyapi
