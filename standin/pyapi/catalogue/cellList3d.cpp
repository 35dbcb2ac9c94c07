// The slots of class cellList3d.
#include "catalogue.h"

namespace pyapi {

void installcellList3d(RecordingTable&) {}

} // namespace pyapi
