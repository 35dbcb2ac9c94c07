// The slots of class cell3d.
#include "catalogue.h"

namespace pyapi {

// Fills slots 283 to 297; cellList follows at 298.
void installcell3d(RecordingTable& t)
{
    t.install<283, void(void*, QString)>();
    t.install<284, void(void*)>();
    t.install<285, void(void*)>();
    t.install<286, void(void*)>();
    t.install<287, void(void*)>();
    t.install<288, void(void*)>();
    t.install<289, void(void*)>();
    t.install<290, void(void*)>();
    t.install<291, void(void*, int)>();
    t.install<292, void(void*, int, int, int)>();
    // The double comes first here, before three ints like those of slot 292.
    t.install<293, void(void*, double, int, int, int)>();
    // Slot 294 returns an object pointer and 295 takes one; 296 and 297 do the same with a
    // QString.
    t.install<294, void*(void*)>();
    t.install<295, void(void*, void*)>();
    t.install<296, QString(void*)>();
    t.install<297, void(void*, QString)>();
}

} // namespace pyapi
