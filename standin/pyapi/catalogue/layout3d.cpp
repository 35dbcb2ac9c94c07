// The slots of class layout3d.
#include "catalogue.h"

namespace pyapi {

// Enters slots 987 to 996, whose signatures each also occur in installlayout under other numbers.
void installlayout3d(RecordingTable& t)
{
    t.install<987, void(void*)>();
    t.install<988, void(void*, int, int)>();
    t.install<989, void(void*, int, QString, QString, QString)>();
    t.install<990, void(void*, QString, QString, QString)>();
    // The remaining slots alternate between returning a value and taking one, twice for QString
    // and once for a pointer.
    t.install<991, QString(void*)>();
    t.install<992, void(void*, QString)>();
    t.install<993, QString(void*)>();
    t.install<994, void(void*, QString)>();
    t.install<995, void*(void*)>();
    t.install<996, void(void*, void*)>();
}

} // namespace pyapi
