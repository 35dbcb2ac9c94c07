// The slots of class layer.
#include "catalogue.h"

namespace pyapi {

// Enters slots 846 to 875, which all take a void* first. Many share one signature, so there the
// slot number alone tells the entries apart.
void installlayer(RecordingTable& t)
{
    t.install<846, void(void*, int, int)>();
    t.install<847, int(void*)>();
    t.install<848, int(void*)>();
    t.install<849, void(void*)>();
    t.install<850, void(void*)>();
    t.install<851, void(void*, int, int, int)>();
    t.install<852, void(void*, QString)>();
    t.install<853, int(void*)>();
    t.install<854, int(void*)>();
    t.install<855, int(void*)>();
    t.install<856, void(void*, int)>();
    t.install<857, int(void*)>();
    t.install<858, bool(void*)>();
    t.install<859, bool(void*)>();
    t.install<860, bool(void*)>();
    // Takes an int besides the pointer, unlike the three bool slots before it.
    t.install<861, bool(void*, int)>();
    t.install<862, void(void*, int, int)>();
    t.install<863, void(void*)>();
    t.install<864, void(void*, int, int)>();
    t.install<865, void(void*, QString)>();
    // From here to slot 875 the entries run in pairs, the first returning a type and the second
    // taking it: QString, bool, QString, int, int. A changed type affects both halves of its pair.
    t.install<866, QString(void*)>();
    t.install<867, void(void*, QString)>();
    t.install<868, bool(void*)>();
    t.install<869, void(void*, bool)>();
    t.install<870, QString(void*)>();
    t.install<871, void(void*, QString)>();
    t.install<872, int(void*)>();
    t.install<873, void(void*, int)>();
    t.install<874, int(void*)>();
    t.install<875, void(void*, int)>();
}

} // namespace pyapi
