// The slots of class sElement.
#include "catalogue.h"

namespace pyapi {

void installsElement(RecordingTable&) {}

} // namespace pyapi
