// The slots of class plotData.
#include "catalogue.h"

namespace pyapi {

void installplotData(RecordingTable&) {}

} // namespace pyapi
