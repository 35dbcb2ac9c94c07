// The slots of class console.
#include "catalogue.h"

namespace pyapi {

void installconsole(RecordingTable& t)
{
    t.install<340, bool(QString, QString, void*)>();
    t.install<341, bool(QString)>();
    t.install<342, void(QString, QString)>();
}

} // namespace pyapi
