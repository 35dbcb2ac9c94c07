// The slots of class barcodeModule.
#include "catalogue.h"

namespace pyapi {

// Fills slots 52 to 66, between backgroundModule and booleanHandler.
void installbarcodeModule(RecordingTable& t)
{
    t.install<52, void(void*, QString)>();
    t.install<53, void(void*, QPoint, QPoint)>();
    t.install<54, void(void*)>();
    t.install<55, void(void*)>();
    t.install<56, void(void*)>();
    t.install<57, void(void*)>();
    t.install<58, void(void*)>();
    t.install<59, void(void*)>();
    t.install<60, void(void*)>();
    t.install<61, void(void*)>();
    t.install<62, void(void*)>();
    // Slot 63 returns a QString and 64 takes one; 65 and 66 do the same with a double.
    t.install<63, QString(void*)>();
    t.install<64, void(void*, QString)>();
    t.install<65, double(void*)>();
    t.install<66, void(void*, double)>();
}

} // namespace pyapi
