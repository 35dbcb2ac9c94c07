// The slots of class macro.
#include "catalogue.h"

namespace pyapi {

void installmacro(RecordingTable& t)
{
    t.install<997, QString()>();
    t.install<998, bool()>();
    t.install<999, QString()>();
}

} // namespace pyapi
