// The slots of class layers.
#include "catalogue.h"

namespace pyapi {

// Enters slots 883 to 908. Most signatures have no leading void*, so these slots are called
// without an object and pick their target, if they need one, by int or QString.
void installlayers(RecordingTable& t)
{
    // Returns a pointer without a makes argument, so no class is named for the result, and the
    // same goes for slot 884.
    t.install<883, void*(int)>();
    t.install<884, void*(int)>();
    t.install<885, int(QString)>();
    t.install<886, void()>();
    t.install<887, void()>();
    t.install<888, void()>();
    t.install<889, void()>();
    t.install<890, void()>();
    t.install<891, int()>();
    // Slots 892 to 894 are the ones here that take a pointer.
    t.install<892, void(void*)>();
    t.install<893, void(void*)>();
    t.install<894, void(void*)>();
    t.install<895, void()>();
    t.install<896, void()>();
    t.install<897, void(int, int)>();
    t.install<898, void(int, int, int)>();
    t.install<899, int(int, int)>();
    t.install<900, int(int)>();
    t.install<901, int(int)>();
    t.install<902, int(int)>();
    t.install<903, int()>();
    t.install<904, int(int)>();
    t.install<905, int()>();
    t.install<906, bool(QString)>();
    t.install<907, int()>();
    t.install<908, void(int)>();
}

} // namespace pyapi
