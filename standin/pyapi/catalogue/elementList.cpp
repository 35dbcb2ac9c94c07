// The slots of class elementList.
#include "catalogue.h"

namespace pyapi {

void installelementList(RecordingTable& t)
{
    t.install<813, void*(void*, short)>();
    t.install<814, void*(void*, short)>();
    t.install<815, void*(void*)>();
    t.install<816, void(void*, void*)>();
    t.install<817, void*(void*)>();
    t.install<818, void(void*, void*)>();
}

} // namespace pyapi
