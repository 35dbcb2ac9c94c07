// The slots of class drawingField3d.
#include "catalogue.h"

namespace pyapi {

// Fills slots 593 to 622; drc follows at 623. The first part is mostly calls that take the object
// alone, and the end is made of pairs that return and take a value.
void installdrawingField3d(RecordingTable& t)
{
    t.install<593, void*(void*)>();
    t.install<594, void(void*)>();
    // Slots 595 and 598 return a bool, unlike their neighbours with the same single argument.
    t.install<595, bool(void*)>();
    t.install<596, void(void*)>();
    t.install<597, void(void*)>();
    t.install<598, bool(void*)>();
    t.install<599, void(void*)>();
    t.install<600, void(void*)>();
    t.install<601, void(void*)>();
    t.install<602, void(void*)>();
    t.install<603, void(void*)>();
    t.install<604, void(void*)>();
    t.install<605, void(void*)>();
    t.install<606, void(void*)>();
    t.install<607, void(void*)>();
    t.install<608, void(void*, QString)>();
    t.install<609, void(void*, QString)>();
    t.install<610, bool(void*, int)>();
    // From here on the slots form six pairs, the first returning a value and the second taking one
    // of the same type: 611 and 612 a double, 615 and 616 a bool, 619 and 620 an object pointer.
    t.install<611, double(void*)>();
    t.install<612, void(void*, double)>();
    t.install<613, double(void*)>();
    t.install<614, void(void*, double)>();
    t.install<615, bool(void*)>();
    t.install<616, void(void*, bool)>();
    t.install<617, double(void*)>();
    t.install<618, void(void*, double)>();
    t.install<619, void*(void*)>();
    t.install<620, void(void*, void*)>();
    t.install<621, void*(void*)>();
    t.install<622, void(void*, void*)>();
}

} // namespace pyapi
