// Dump sections of layer headers, properties, parameters, pcell definitions
// and the design hierarchy.

#include "oadumpsections.h"

namespace oa {

void dumpLayerHeaderSections(DumpContext&)
{
}

void dumpPropAndParamSections(DumpContext&)
{
}

void dumpHierarchySections(DumpContext&)
{
}

} // namespace oa
