// The slots of class console.
#include "catalogue.h"

namespace pyapi {

void installconsole(RecordingTable&) {}

} // namespace pyapi
