// The slots of class layerTranslator.
#include "catalogue.h"

namespace pyapi {

void installlayerTranslator(RecordingTable&) {}

} // namespace pyapi
