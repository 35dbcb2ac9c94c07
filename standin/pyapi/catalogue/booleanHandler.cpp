// The slots of class booleanHandler.
#include "catalogue.h"

namespace pyapi {

void installbooleanHandler(RecordingTable&) {}

} // namespace pyapi
