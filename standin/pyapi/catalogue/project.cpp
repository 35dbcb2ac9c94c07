// The slots of class project.
#include "catalogue.h"

namespace pyapi {

void installproject(RecordingTable&) {}

} // namespace pyapi
