// The slots of class components.
#include "catalogue.h"

namespace pyapi {

void installcomponents(RecordingTable&) {}

} // namespace pyapi
