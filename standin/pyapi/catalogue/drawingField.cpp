// The slots of class drawingField.
#include "catalogue.h"

namespace pyapi {

void installdrawingField(RecordingTable&) {}

} // namespace pyapi
