// The slots of class doubleList.
#include "catalogue.h"

namespace pyapi {

// Fills slots 343 to 356. The first two create and free the list, and the others work on a list
// passed as the first argument.
void installdoubleList(RecordingTable& t)
{
    // There is no object argument, as this slot makes the object. The class name must match the
    // one given to frees() below.
    t.install<343, void*()>(makes(QStringLiteral("doubleList")));
    t.install<344, void(void*)>(frees(QStringLiteral("doubleList")));
    t.install<345, void(void*, double)>();
    t.install<346, double(void*, int)>();
    t.install<347, void(void*)>();
    t.install<348, bool(void*, double)>();
    t.install<349, void(void*, int, double)>();
    t.install<350, int(void*, double, int)>();
    t.install<351, void(void*, double)>();
    t.install<352, void(void*, double)>();
    t.install<353, void(void*, int)>();
    t.install<354, int(void*)>();
    t.install<355, void(void*, int, double)>();
    t.install<356, void(void*, int, int)>();
}

} // namespace pyapi
