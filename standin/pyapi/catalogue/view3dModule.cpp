// The slots of class view3dModule.
#include "catalogue.h"

namespace pyapi {

void installview3dModule(RecordingTable&) {}

} // namespace pyapi
