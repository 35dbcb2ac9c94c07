// The slots of class symbol.
#include "catalogue.h"

namespace pyapi {

void installsymbol(RecordingTable&) {}

} // namespace pyapi
