// Dump sections of technology data and of the object tables no section shows.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <algorithm>
#include <iterator>

namespace oa {

namespace {

// Object-table types that a section of the dump shows, per database kind.
bool shownBySection(quint16 dbType, quint32 type)
{
    // The lists are kept per database kind because the same number can count as shown in one and
    // not in the other: 24 is in the design list only, so a technology database holding such a
    // table has it listed by dumpUnlistedTables.
    static const quint32 kDesign[] = {1, 2, 12, 14, 16, 18, 19, 20, 21, 23, 24, 25, 26, 28, 30, 37, 51, 52, 61, 62,
        71, 73, 74, 75, 76, 77};
    static const quint32 kTech[] = {1, 2, 4, 7, 8, 9, 10, 12, 13, 15, 18, 19, 20, 26, 27, 28, 29};
    // Type 0 counts as shown for any database kind, which keeps it out of the unlisted tables.
    if (type == 0)
        return true;
    if (dbType == DbType::Design)
        return std::find(std::begin(kDesign), std::end(kDesign), type) != std::end(kDesign);
    if (dbType == DbType::Tech)
        return std::find(std::begin(kTech), std::end(kTech), type) != std::end(kTech);
    // For any other database kind, every table with a non-zero type is listed.
    return false;
}

} // namespace

void dumpTechSections(DumpContext&)
{
}

void dumpUnlistedTables(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    // Each remaining table gets its own block, so two of the same type both appear, unlike in
    // emptyTableLine.
    for (const ObjTable& table : db.objectTables) {
        if (shownBySection(db.databaseId, table.type))
            continue;
        ctx.separator();
        ctx.out << dataTypeNameForDb(db.databaseId, table.type) << " : dataID 0x" << QString::number(table.dataId, 16)
                << ", " << (table.hasMemberToc ? QString::number(table.usedRows) : QStringLiteral("?")) << " rows, "
                << QString::number(table.memberIds.size()) << " columns\n";
        if (table.memberIds.isEmpty())
            continue;
        ctx.out << "  columns:";
        for (quint64 member : table.memberIds)
            ctx.out << " 0x" << QString::number(member, 16);
        ctx.out << '\n';
    }
}

} // namespace oa
