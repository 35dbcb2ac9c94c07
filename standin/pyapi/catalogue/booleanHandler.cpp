// The slots of class booleanHandler.
#include "catalogue.h"

namespace pyapi {

// Fills slots 67 to 107. Most of them take nothing but the object, so their signatures are alike
// and the slot number is all that separates them.
void installbooleanHandler(RecordingTable& t)
{
    t.install<67, void(void*, int)>();
    // Slots 68 to 95, 28 in a row, take the object alone and return nothing.
    t.install<68, void(void*)>();
    t.install<69, void(void*)>();
    t.install<70, void(void*)>();
    t.install<71, void(void*)>();
    t.install<72, void(void*)>();
    t.install<73, void(void*)>();
    t.install<74, void(void*)>();
    t.install<75, void(void*)>();
    t.install<76, void(void*)>();
    t.install<77, void(void*)>();
    t.install<78, void(void*)>();
    t.install<79, void(void*)>();
    t.install<80, void(void*)>();
    t.install<81, void(void*)>();
    t.install<82, void(void*)>();
    t.install<83, void(void*)>();
    t.install<84, void(void*)>();
    t.install<85, void(void*)>();
    t.install<86, void(void*)>();
    t.install<87, void(void*)>();
    t.install<88, void(void*)>();
    t.install<89, void(void*)>();
    t.install<90, void(void*)>();
    t.install<91, void(void*)>();
    t.install<92, void(void*)>();
    t.install<93, void(void*)>();
    t.install<94, void(void*)>();
    t.install<95, void(void*)>();
    // The type void* does not say what comes back, so makes() names the class, pointArray. It is
    // the only slot here that needs this.
    t.install<96, void*(void*)>(makes(QStringLiteral("pointArray")));
    t.install<97, void(void*)>();
    t.install<98, void(void*)>();
    // The second void* is another object passed in; the signature leaves its class open.
    t.install<99, void(void*, void*)>();
    t.install<100, void(void*, void*)>();
    t.install<101, void(void*, int)>();
    t.install<102, void(void*, int)>();
    t.install<103, void(void*, QRect)>();
    t.install<104, void(void*, QRect)>();
    t.install<105, void(void*, void*)>();
    t.install<106, void(void*, void*)>();
    // After the object come seven arguments: three ints, a QString and three more ints. The
    // position of the string matters to a caller.
    t.install<107, void(void*, int, int, int, QString, int, int, int)>();
}

} // namespace pyapi
