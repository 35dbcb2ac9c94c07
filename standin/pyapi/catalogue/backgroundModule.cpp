// The slots of class backgroundModule.
#include "catalogue.h"

namespace pyapi {

// Fills slots 15 to 51 without a gap; barcodeModule goes on at 52. The first template argument is
// the slot number and the second the function type, whose leading void* is the object. A number
// used twice or skipped would break the run.
void installbackgroundModule(RecordingTable& t)
{
    t.install<15, int(void*, QString)>();
    // Slots 16 to 18 share one signature, so only the number tells them apart and the compiler
    // cannot notice a mix-up.
    t.install<16, void(void*, int, double, double)>();
    t.install<17, void(void*, int, double, double)>();
    t.install<18, void(void*, int, double, double)>();
    t.install<19, void(void*, int, double)>();
    t.install<20, void(void*, int, QString)>();
    // Slots 21 to 27 all take an int and return a double.
    t.install<21, double(void*, int)>();
    t.install<22, double(void*, int)>();
    t.install<23, double(void*, int)>();
    t.install<24, double(void*, int)>();
    t.install<25, double(void*, int)>();
    t.install<26, double(void*, int)>();
    t.install<27, double(void*, int)>();
    t.install<28, void(void*, int, int)>();
    t.install<29, int(void*, int)>();
    t.install<30, void(void*)>();
    t.install<31, void(void*, int, int, int)>();
    t.install<32, void(void*, int)>();
    t.install<33, void(void*, int, int, int)>();
    t.install<34, void(void*, int)>();
    t.install<35, void(void*, int)>();
    t.install<36, void(void*, int)>();
    t.install<37, void(void*, double)>();
    t.install<38, void(void*, bool)>();
    t.install<39, void(void*, int)>();
    t.install<40, void(void*, int)>();
    t.install<41, void(void*, int)>();
    t.install<42, void(void*, int, QString)>();
    t.install<43, void(void*)>();
    t.install<44, void(void*)>();
    t.install<45, void(void*, QString)>();
    // Slot 46 has the signature of 16 to 18 again, though it stands apart from them.
    t.install<46, void(void*, int, double, double)>();
    t.install<47, void(void*, int)>();
    t.install<48, void(void*, int)>();
    t.install<49, void(void*, int, int, int)>();
    t.install<50, int(void*, int)>();
    t.install<51, void(void*, int)>();
}

} // namespace pyapi
