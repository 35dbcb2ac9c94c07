// The slots of class extractionModule.
#include "catalogue.h"

namespace pyapi {

void installextractionModule(RecordingTable&) {}

} // namespace pyapi
