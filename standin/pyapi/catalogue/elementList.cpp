// The slots of class elementList.
#include "catalogue.h"

namespace pyapi {

void installelementList(RecordingTable&) {}

} // namespace pyapi
