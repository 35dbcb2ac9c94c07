// The slots of class elementList3d.
#include "catalogue.h"

namespace pyapi {

void installelementList3d(RecordingTable& t)
{
    t.install<819, void*(void*)>();
    t.install<820, void(void*, void*)>();
    t.install<821, void*(void*)>();
    t.install<822, void(void*, void*)>();
}

} // namespace pyapi
