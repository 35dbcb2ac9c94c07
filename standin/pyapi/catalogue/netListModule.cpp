// The slots of class netListModule.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1014 to 1044, all with a leading void*. Strings in bulk leave in two forms, as a
// QStringList value and as a pointer named stringList.
void installnetListModule(RecordingTable& t)
{
    t.install<1014, void(void*, QString)>();
    // The list comes back by value, so there is no pointer for the caller to release.
    t.install<1015, QStringList(void*)>();
    t.install<1016, void(void*)>();
    t.install<1017, void(void*)>();
    t.install<1018, void(void*, int, int)>();
    t.install<1019, void(void*, int, int, int)>();
    t.install<1020, int(void*, int)>();
    t.install<1021, int(void*, int)>();
    t.install<1022, void(void*, QString)>();
    t.install<1023, void(void*, QString, int)>();
    t.install<1024, void(void*, void*, QString, QString)>();
    t.install<1025, void(void*, QString, QString)>();
    t.install<1026, void(void*)>();
    t.install<1027, void(void*)>();
    t.install<1028, void(void*)>();
    t.install<1029, void(void*)>();
    // Here the strings come back behind a void* that makes ties to the name stringList.
    t.install<1030, void*(void*)>(makes(QStringLiteral("stringList")));
    t.install<1031, void(void*, QString, int)>();
    t.install<1032, void(void*)>();
    t.install<1033, void(void*)>();
    // Slots 1034 to 1036 look up by QString and return pointers without a makes argument, so they
    // are not marked as new objects.
    t.install<1034, void*(void*, QString)>();
    t.install<1035, void*(void*, QString)>();
    t.install<1036, void*(void*, QString)>();
    t.install<1037, void(void*)>();
    // The two bools come before the two ints. Arguments in the wrong order would convert silently.
    t.install<1038, void(void*, bool, bool, int, int)>();
    t.install<1039, void(void*)>();
    t.install<1040, void(void*, int)>();
    t.install<1041, void(void*, QString)>();
    t.install<1042, void(void*, QString, int)>();
    // Differs from slot 1044 only in the second parameter, a QString here and a void* there.
    t.install<1043, bool(void*, QString, QPoint, void*)>();
    t.install<1044, bool(void*, void*, QPoint, void*)>();
}

} // namespace pyapi
