// The slots of class cellList.
#include "catalogue.h"

namespace pyapi {

void installcellList(RecordingTable&) {}

} // namespace pyapi
