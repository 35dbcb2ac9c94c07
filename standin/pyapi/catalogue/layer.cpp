// The slots of class layer.
#include "catalogue.h"

namespace pyapi {

void installlayer(RecordingTable&) {}

} // namespace pyapi
