// The slots of class cellList.
#include "catalogue.h"

namespace pyapi {

void installcellList(RecordingTable& t)
{
    t.install<298, void*(void*)>();
    t.install<299, void(void*, void*)>();
    t.install<300, void*(void*)>();
    t.install<301, void(void*, void*)>();
}

} // namespace pyapi
