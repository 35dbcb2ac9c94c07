// The slots of class sElementList.
#include "catalogue.h"

namespace pyapi {

void installsElementList(RecordingTable&) {}

} // namespace pyapi
