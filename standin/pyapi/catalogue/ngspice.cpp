// The slots of class ngspice.
#include "catalogue.h"

namespace pyapi {

void installngspice(RecordingTable&) {}

} // namespace pyapi
