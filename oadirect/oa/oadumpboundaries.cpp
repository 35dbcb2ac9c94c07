// Dump sections of boundaries, blockages, features and figure groups.

#include "oadumpsections.h"

namespace oa {

void dumpBoundarySections(DumpContext&)
{
}

void dumpBlockageAndFeatureSections(DumpContext&)
{
}

} // namespace oa
