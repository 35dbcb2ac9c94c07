// The slots of class barcodeModule.
#include "catalogue.h"

namespace pyapi {

void installbarcodeModule(RecordingTable&) {}

} // namespace pyapi
