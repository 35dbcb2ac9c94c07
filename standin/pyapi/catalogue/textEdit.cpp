// The slots of class textEdit.
#include "catalogue.h"

namespace pyapi {

// Gives each index from 1645 to 1671 a recorder built from the signature beside it. Callers reach
// it through a void* and cast it back, so the compiler cannot notice when a changed type here no
// longer matches their cast.
void installtextEdit(RecordingTable& t)
{
    t.install<1645, void(void*, QString, QString)>();
    t.install<1646, void(void*, int, int)>();
    t.install<1647, void(void*, int, QString, QString, QString)>();
    t.install<1648, void(void*, QString, QString, QString)>();
    t.install<1649, void(void*, QString, QString)>();
    t.install<1650, void(void*, QString)>();
    t.install<1651, void(void*, QString)>();
    t.install<1652, int(void*)>();
    t.install<1653, int(void*, QString)>();
    t.install<1654, void(void*, bool)>();
    t.install<1655, void(void*, bool)>();
    t.install<1656, void(void*)>();
    t.install<1657, void(void*)>();
    t.install<1658, void(void*, QString)>();
    t.install<1659, void(void*, int)>();
    t.install<1660, void(void*)>();
    t.install<1661, void(void*)>();
    t.install<1662, void(void*)>();
    t.install<1663, void(void*, QString)>();
    t.install<1664, void(void*, QString)>();
    t.install<1665, void(void*)>();
    // With no role given, each call returns a new borrowed object labelled like kept#4, unless
    // setResult configured a pointer; passing it to a deleter slot is noted as a violation.
    t.install<1666, void*(void*)>();
    t.install<1667, void(void*, void*)>();
    t.install<1668, QString(void*)>();
    t.install<1669, void(void*, QString)>();
    t.install<1670, QString(void*)>();
    t.install<1671, void(void*, QString)>();
}

} // namespace pyapi
