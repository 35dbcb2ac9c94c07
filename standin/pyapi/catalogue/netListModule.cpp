// The slots of class netListModule.
#include "catalogue.h"

namespace pyapi {

void installnetListModule(RecordingTable&) {}

} // namespace pyapi
