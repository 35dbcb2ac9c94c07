// The slots of class drawingField3d.
#include "catalogue.h"

namespace pyapi {

void installdrawingField3d(RecordingTable&) {}

} // namespace pyapi
