// The slots of class elementList3d.
#include "catalogue.h"

namespace pyapi {

void installelementList3d(RecordingTable&) {}

} // namespace pyapi
