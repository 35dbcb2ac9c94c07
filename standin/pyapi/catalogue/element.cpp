// The slots of class element.
#include "catalogue.h"

namespace pyapi {

void installelement(RecordingTable&) {}

} // namespace pyapi
