// Dump sections of technology data and of the object tables no section shows.

#include "oadumpsections.h"

namespace oa {

void dumpTechSections(DumpContext&)
{
}

void dumpUnlistedTables(DumpContext&)
{
}

} // namespace oa
