// The slots of class stringList.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1594 to 1613. Pointers named stringList also come from installnetList,
// installnetListDevice, installnetListModule, installprocess and installsElement.
void installstringList(RecordingTable& t)
{
    t.install<1594, void*()>(makes(QStringLiteral("stringList")));
    // The release entry for all of those pointers; renaming the class here would part them from
    // it.
    t.install<1595, void(void*)>(frees(QStringLiteral("stringList")));
    t.install<1596, void(void*, QString)>();
    t.install<1597, QString(void*, int)>();
    t.install<1598, void(void*)>();
    t.install<1599, bool(void*, QString)>();
    // Slot 1607 has this same signature, an int followed by a QString.
    t.install<1600, void(void*, int, QString)>();
    // The order is reversed here, the QString first and the int second.
    t.install<1601, int(void*, QString, int)>();
    t.install<1602, void(void*, QString)>();
    t.install<1603, void(void*, int)>();
    t.install<1604, QString(void*, QString)>();
    t.install<1605, void(void*, QString)>();
    t.install<1606, int(void*)>();
    t.install<1607, void(void*, int, QString)>();
    t.install<1608, void(void*, int, int)>();
    t.install<1609, void(void*, int)>();
    t.install<1610, QString(void*, QString)>();
    // Slots 1611 to 1613 take a second void* beside the object.
    t.install<1611, bool(void*, void*)>();
    t.install<1612, bool(void*, void*)>();
    t.install<1613, void(void*, void*)>();
}

} // namespace pyapi
