// The slots of class process.
#include "catalogue.h"

namespace pyapi {

void installprocess(RecordingTable&) {}

} // namespace pyapi
