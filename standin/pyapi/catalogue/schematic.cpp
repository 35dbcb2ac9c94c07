// The slots of class schematic.
#include "catalogue.h"

namespace pyapi {

void installschematic(RecordingTable&) {}

} // namespace pyapi
