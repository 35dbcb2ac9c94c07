// The slots of class layout.
#include "catalogue.h"

namespace pyapi {

void installlayout(RecordingTable&) {}

} // namespace pyapi
