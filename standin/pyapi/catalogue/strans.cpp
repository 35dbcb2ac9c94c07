// The slots of class strans.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1582 to 1593: two ways to create, one to release, then slots that work on the
// pointer.
void installstrans(RecordingTable& t)
{
    t.install<1582, void*()>(makes(QStringLiteral("strans")));
    // Creates from a QString but uses the same class name as slot 1582, so slot 1584 releases
    // either result.
    t.install<1583, void*(QString)>(makes(QStringLiteral("strans")));
    t.install<1584, void(void*)>(frees(QStringLiteral("strans")));
    t.install<1585, void(void*)>();
    t.install<1586, double(void*)>();
    t.install<1587, bool(void*)>();
    t.install<1588, double(void*)>();
    t.install<1589, void(void*)>();
    // Slots 1590 and 1591 have the same type, so exchanging their numbers would not show in the
    // signatures.
    t.install<1590, void(void*, double)>();
    t.install<1591, void(void*, double)>();
    t.install<1592, void(void*)>();
    t.install<1593, void(void*)>();
}

} // namespace pyapi
