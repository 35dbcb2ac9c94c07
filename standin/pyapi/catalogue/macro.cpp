// The slots of class macro.
#include "catalogue.h"

namespace pyapi {

void installmacro(RecordingTable&) {}

} // namespace pyapi
