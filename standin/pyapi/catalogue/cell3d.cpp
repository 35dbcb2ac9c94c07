// The slots of class cell3d.
#include "catalogue.h"

namespace pyapi {

void installcell3d(RecordingTable&) {}

} // namespace pyapi
