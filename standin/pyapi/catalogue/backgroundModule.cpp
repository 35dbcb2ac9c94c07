// The slots of class backgroundModule.
#include "catalogue.h"

namespace pyapi {

void installbackgroundModule(RecordingTable&) {}

} // namespace pyapi
