// The slots of class layout3d.
#include "catalogue.h"

namespace pyapi {

void installlayout3d(RecordingTable&) {}

} // namespace pyapi
