// The slots of class element3d.
#include "catalogue.h"

namespace pyapi {

// Enters slots 794 to 812 in the table. Each signature starts with a void*, so the compiler cannot
// tell from the type which class of object a slot is handed.
void installelement3d(RecordingTable& t)
{
    t.install<794, bool(void*)>();
    t.install<795, bool(void*)>();
    t.install<796, void(void*)>();
    t.install<797, void(void*)>();
    t.install<798, int(void*)>();
    t.install<799, void(void*, int)>();
    t.install<800, bool(void*)>();
    t.install<801, int(void*)>();
    t.install<802, int(void*)>();
    t.install<803, int(void*)>();
    t.install<804, QString(void*)>();
    t.install<805, void(void*, QString)>();
    // The last parameter is bool here and int in slot 807. The values convert implicitly, but the
    // two function types are distinct.
    t.install<806, void(void*, void*, int, bool)>();
    t.install<807, void(void*, void*, int, int)>();
    t.install<808, void(void*, void*, void*, int, int)>();
    t.install<809, bool(void*)>();
    t.install<810, void(void*, bool)>();
    t.install<811, bool(void*)>();
    t.install<812, void(void*, bool)>();
}

} // namespace pyapi
