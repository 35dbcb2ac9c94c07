// The slots of class layerTranslator.
#include "catalogue.h"

namespace pyapi {

// Enters slots 876 to 882, with creation and release under one class name ahead of the slots that
// use the pointer.
void installlayerTranslator(RecordingTable& t)
{
    t.install<876, void*()>(makes(QStringLiteral("layerTranslator")));
    t.install<877, void(void*)>(frees(QStringLiteral("layerTranslator")));
    t.install<878, void(void*, int)>();
    t.install<879, int(void*, int)>();
    t.install<880, void(void*, int, int)>();
    t.install<881, void(void*)>();
    t.install<882, void(void*)>();
}

} // namespace pyapi
