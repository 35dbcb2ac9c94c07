// The slots of class layers.
#include "catalogue.h"

namespace pyapi {

void installlayers(RecordingTable&) {}

} // namespace pyapi
