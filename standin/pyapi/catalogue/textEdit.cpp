// The slots of class textEdit.
#include "catalogue.h"

namespace pyapi {

void installtextEdit(RecordingTable&) {}

} // namespace pyapi
