// The slots of class component.
#include "catalogue.h"

namespace pyapi {

// Fills slots 306 to 329. Strings are passed and returned as QString by value, and objects as
// void*.
void installcomponent(RecordingTable& t)
{
    t.install<306, void(void*, QString)>();
    t.install<307, void(void*, QString)>();
    t.install<308, QString(void*)>();
    t.install<309, QString(void*)>();
    t.install<310, void(void*, QString, QString)>();
    // Slot 311 takes an object and an int, while 312 takes only the int and returns an object.
    t.install<311, void(void*, void*, int)>();
    t.install<312, void*(void*, int)>();
    t.install<313, void(void*, void*)>();
    t.install<314, void(void*, QString, QString)>();
    t.install<315, void(void*, QString, QString)>();
    // From here to 329 the slots alternate: an even number returns a QString and the odd one after
    // it takes one, as with 316 and 317. A line inserted in between would upset the seven pairs.
    t.install<316, QString(void*)>();
    t.install<317, void(void*, QString)>();
    t.install<318, QString(void*)>();
    t.install<319, void(void*, QString)>();
    t.install<320, QString(void*)>();
    t.install<321, void(void*, QString)>();
    t.install<322, QString(void*)>();
    t.install<323, void(void*, QString)>();
    t.install<324, QString(void*)>();
    t.install<325, void(void*, QString)>();
    t.install<326, QString(void*)>();
    t.install<327, void(void*, QString)>();
    t.install<328, QString(void*)>();
    t.install<329, void(void*, QString)>();
}

} // namespace pyapi
