// The slots of class intList.
#include "catalogue.h"

namespace pyapi {

// Enters slots 832 to 845: a makes and frees pair first, then slots that work on an existing
// pointer.
void installintList(RecordingTable& t)
{
    t.install<832, void*()>(makes(QStringLiteral("intList")));
    // Passes the same class name as slot 832. The two strings have to stay equal for creation and
    // release to refer to one class.
    t.install<833, void(void*)>(frees(QStringLiteral("intList")));
    t.install<834, void(void*, int)>();
    t.install<835, int(void*, int)>();
    t.install<836, void(void*)>();
    t.install<837, bool(void*, int)>();
    t.install<838, void(void*, int, int)>();
    t.install<839, int(void*, int, int)>();
    t.install<840, void(void*, int)>();
    t.install<841, void(void*, int)>();
    t.install<842, void(void*, int)>();
    t.install<843, int(void*)>();
    t.install<844, void(void*, int, int)>();
    t.install<845, void(void*, int, int)>();
}

} // namespace pyapi
