// The slots of class netList.
#include "catalogue.h"

namespace pyapi {

void installnetList(RecordingTable&) {}

} // namespace pyapi
