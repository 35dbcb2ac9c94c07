// Dump sections of instances and shapes.

#include "oadumpsections.h"

namespace oa {

void dumpInstanceSection(DumpContext&)
{
}

void dumpShapeSection(DumpContext&)
{
}

} // namespace oa
