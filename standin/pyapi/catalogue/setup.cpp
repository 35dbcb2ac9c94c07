// The slots of class setup.
#include "catalogue.h"

namespace pyapi {

void installsetup(RecordingTable&) {}

} // namespace pyapi
