// The slots of class component.
#include "catalogue.h"

namespace pyapi {

void installcomponent(RecordingTable&) {}

} // namespace pyapi
