// The slots of class drc.
#include "catalogue.h"

namespace pyapi {

void installdrc(RecordingTable&) {}

} // namespace pyapi
