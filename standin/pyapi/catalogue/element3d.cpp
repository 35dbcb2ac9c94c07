// The slots of class element3d.
#include "catalogue.h"

namespace pyapi {

void installelement3d(RecordingTable&) {}

} // namespace pyapi
