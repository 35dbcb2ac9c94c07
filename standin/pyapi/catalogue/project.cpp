// The slots of class project.
#include "catalogue.h"

namespace pyapi {

// Enters slots 4 to 6 and then 1135 to 1150. Many return a void*, yet none passes a makes
// argument, so the table marks no result as a new object.
void installproject(RecordingTable& t)
{
    // Header slots.
    t.install<4, void*()>();
    t.install<5, void*()>();
    t.install<6, void*()>();
    t.install<1135, void*()>();
    t.install<1136, void*()>();
    t.install<1137, void(void*)>();
    t.install<1138, void(void*)>();
    t.install<1139, void*(void*)>();
    t.install<1140, void*(void*)>();
    t.install<1141, bool(void*)>();
    t.install<1142, void*()>();
    // Takes a bool where slot 1142 takes nothing; neither needs an object.
    t.install<1143, void*(bool)>();
    t.install<1144, int()>();
    t.install<1145, QString()>();
    t.install<1146, void()>();
    t.install<1147, void*(void*)>();
    t.install<1148, void(void*)>();
    // A bool result and a bool argument, as with slots 983 and 984, and again without an object.
    t.install<1149, bool()>();
    t.install<1150, void(bool)>();
}

} // namespace pyapi
