// The slots of class sheetList.
#include "catalogue.h"

namespace pyapi {

void installsheetList(RecordingTable&) {}

} // namespace pyapi
