// The slots of class netListDevice.
#include "catalogue.h"

namespace pyapi {

void installnetListDevice(RecordingTable&) {}

} // namespace pyapi
