// The slots of class schematicDisplay.
#include "catalogue.h"

namespace pyapi {

// Enters slots 1218 to 1248, all with a leading void*. Long runs share the signature void(void*),
// so the numbers carry all the distinction there.
void installschematicDisplay(RecordingTable& t)
{
    t.install<1218, void(void*)>();
    t.install<1219, void(void*)>();
    t.install<1220, void(void*)>();
    t.install<1221, void(void*)>();
    t.install<1222, void(void*)>();
    t.install<1223, void(void*)>();
    t.install<1224, void(void*)>();
    // Three strings here, while slots 1226 to 1228 take one.
    t.install<1225, void(void*, QString, QString, QString)>();
    t.install<1226, void(void*, QString)>();
    t.install<1227, void(void*, QString)>();
    t.install<1228, void(void*, QString)>();
    // Returns a QString for the same two string arguments that slot 1230 takes without a result.
    t.install<1229, QString(void*, QString, QString)>();
    t.install<1230, void(void*, QString, QString)>();
    t.install<1231, bool(void*)>();
    t.install<1232, void(void*)>();
    t.install<1233, void(void*)>();
    t.install<1234, void(void*)>();
    t.install<1235, void*(void*)>();
    t.install<1236, void(void*)>();
    // Slots 1237 and 1238 take a second pointer whose class the void* does not reveal.
    t.install<1237, void(void*, void*)>();
    t.install<1238, void(void*, void*)>();
    t.install<1239, bool(void*, QString)>();
    t.install<1240, void(void*)>();
    t.install<1241, void(void*)>();
    t.install<1242, void(void*)>();
    t.install<1243, void(void*, void*)>();
    // Finds its result from a QString and returns it as a pointer with no class name.
    t.install<1244, void*(void*, QString)>();
    // Ends in two pairs, 1245 with 1246 and 1247 with 1248, the first returning a pointer and the
    // second taking one.
    t.install<1245, void*(void*)>();
    t.install<1246, void(void*, void*)>();
    t.install<1247, void*(void*)>();
    t.install<1248, void(void*, void*)>();
}

} // namespace pyapi
