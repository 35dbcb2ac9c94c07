// Dump block of the managed files around a design and its DM properties.

#include "oadumpsections.h"

namespace oa {

void dumpManagedFilesBlock(DumpContext&)
{
}

} // namespace oa
