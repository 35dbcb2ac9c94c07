// Dump sections of connectivity, groups, vector instance definitions and
// global members.

#include "oadumpsections.h"

namespace oa {

void dumpConnectivitySections(DumpContext&)
{
}

void dumpGroupSections(DumpContext&)
{
}

void dumpVectorAndGlobalSections(DumpContext&)
{
}

} // namespace oa
