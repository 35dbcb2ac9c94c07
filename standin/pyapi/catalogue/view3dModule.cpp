// The slots of class view3dModule.
#include "catalogue.h"

namespace pyapi {

// Covers 1672 to 1700, the top of the table: kSlotCount is 1701, so an install for index 1701
// fails its static_assert until that constant grows. All of these return void, so their recorders
// never ask for a result and a value given to setResult has no effect on them.
void installview3dModule(RecordingTable& t)
{
    t.install<1672, void(void*)>();
    t.install<1673, void(void*)>();
    t.install<1674, void(void*)>();
    t.install<1675, void(void*, int, int, int, int)>();
    // The second void* is logged as an address like the first; a transcript shows its label if the
    // registry made it, otherwise "unknown 0x...".
    t.install<1676, void(void*, int, void*, int)>();
    t.install<1677, void(void*, int, int, int, int, int, int)>();
    t.install<1678, void(void*, int, double, int, int)>();
    t.install<1679, void(void*, int, int, QString)>();
    t.install<1680, void(void*)>();
    t.install<1681, void(void*, int, bool, int, int, double)>();
    t.install<1682, void(void*, int, bool, int, int)>();
    t.install<1683, void(void*, int, bool, int)>();
    t.install<1684, void(void*)>();
    t.install<1685, void(void*, int, int, int, int)>();
    t.install<1686, void(void*, int, int, int, int, int)>();
    t.install<1687, void(void*, int, int, int, int, int)>();
    t.install<1688, void(void*, int, int, int, int, int, int)>();
    t.install<1689, void(void*)>();
    t.install<1690, void(void*)>();
    t.install<1691, void(void*)>();
    t.install<1692, void(void*)>();
    t.install<1693, void(void*)>();
    t.install<1694, void(void*)>();
    t.install<1695, void(void*)>();
    t.install<1696, void(void*, QString)>();
    t.install<1697, void(void*, QString)>();
    t.install<1698, void(void*, QString)>();
    t.install<1699, void(void*, QString)>();
    t.install<1700, void(void*)>();
}

} // namespace pyapi
