// Dump block of the managed files around a design and its DM properties.

#include "oacellviewcontext.h"
#include "oadatabaseprivate.h"
#include "oadumpsections.h"

namespace oa {

void dumpManagedFilesBlock(DumpContext& ctx)
{
    const CellViewContext context = detectCellViewContext(ctx.db.path);
    if (!context.valid)
        return;
    const QList<ManagedFileRecord> files = listManagedFiles(context);
    if (!files.isEmpty()) {
        ctx.out << "managed files:\n";
        for (const ManagedFileRecord& file : files)
            ctx.out << escapedText(file.logicalName) << " (" << escapedText(file.path) << ")\n";
    }
    appendDmPropertySections(ctx.out, context);
}

} // namespace oa
