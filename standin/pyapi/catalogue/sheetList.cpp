// The slots of class sheetList.
#include "catalogue.h"

namespace pyapi {

void installsheetList(RecordingTable& t)
{
    t.install<1578, void*(void*)>();
    t.install<1579, void(void*, void*)>();
    t.install<1580, void*(void*)>();
    t.install<1581, void(void*, void*)>();
}

} // namespace pyapi
