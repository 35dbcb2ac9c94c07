// The slots of class extractionModule.
#include "catalogue.h"

namespace pyapi {

// Enters slots 823 to 831, none of which names a class through makes or frees.
void installextractionModule(RecordingTable& t)
{
    t.install<823, double(void*, void*, int, int)>();
    t.install<824, void(void*, QString, QString)>();
    t.install<825, void(void*)>();
    t.install<826, void(void*)>();
    t.install<827, void(void*, void*, int)>();
    t.install<828, void(void*)>();
    t.install<829, void(void*, double)>();
    // Has the result and the two ints of slot 823, but not the extra void* that stands before them
    // there.
    t.install<830, double(void*, int, int)>();
    t.install<831, void(void*, int)>();
}

} // namespace pyapi
