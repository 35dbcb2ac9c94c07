// The slots of class cellList3d.
#include "catalogue.h"

namespace pyapi {

void installcellList3d(RecordingTable& t)
{
    t.install<302, void*(void*)>();
    t.install<303, void(void*, void*)>();
    t.install<304, void*(void*)>();
    t.install<305, void(void*, void*)>();
}

} // namespace pyapi
