// The slots of class textDisplay.
#include "catalogue.h"

namespace pyapi {

void installtextDisplay(RecordingTable&) {}

} // namespace pyapi
