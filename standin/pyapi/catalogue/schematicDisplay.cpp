// The slots of class schematicDisplay.
#include "catalogue.h"

namespace pyapi {

void installschematicDisplay(RecordingTable&) {}

} // namespace pyapi
