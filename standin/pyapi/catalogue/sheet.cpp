// The slots of class sheet.
#include "catalogue.h"

namespace pyapi {

void installsheet(RecordingTable&) {}

} // namespace pyapi
