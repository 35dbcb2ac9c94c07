// The slots of class cell.
#include "catalogue.h"

namespace pyapi {

void installcell(RecordingTable&) {}

} // namespace pyapi
