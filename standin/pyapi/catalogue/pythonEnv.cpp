// The slots of class pythonEnv.
#include "catalogue.h"

namespace pyapi {

void installpythonEnv(RecordingTable&) {}

} // namespace pyapi
