// The slots of class sElementList.
#include "catalogue.h"

namespace pyapi {

void installsElementList(RecordingTable& t)
{
    t.install<1193, void*(void*)>();
    t.install<1194, void(void*, void*)>();
    t.install<1195, void*(void*)>();
    t.install<1196, void(void*, void*)>();
}

} // namespace pyapi
