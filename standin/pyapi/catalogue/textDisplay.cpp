// The slots of class textDisplay.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1631 to 1644, which all take a void* first and exchange nothing but QString and
// bool.
void installtextDisplay(RecordingTable& t)
{
    // Slots 1631 to 1634 share one signature, so only their numbers differ.
    t.install<1631, void(void*, QString)>();
    t.install<1632, void(void*, QString)>();
    t.install<1633, void(void*, QString)>();
    t.install<1634, void(void*, QString)>();
    t.install<1635, bool(void*)>();
    t.install<1636, void(void*)>();
    t.install<1637, void(void*)>();
    t.install<1638, void(void*)>();
    // Three pairs close the table, each returning a QString and then taking one.
    t.install<1639, QString(void*)>();
    t.install<1640, void(void*, QString)>();
    t.install<1641, QString(void*)>();
    t.install<1642, void(void*, QString)>();
    t.install<1643, QString(void*)>();
    t.install<1644, void(void*, QString)>();
}

} // namespace pyapi
