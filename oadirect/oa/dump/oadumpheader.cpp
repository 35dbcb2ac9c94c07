// Dump of the file lines, the header block, the table of contents and the
// object-table listing.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"
#include "oatypecodes.h"

#include <QFileInfo>

namespace oa {

namespace {

// The id is used directly as the position in the table, so the order of the names matters: 5 gives
// "oaDMData", and 6 or more gives "unknown".
QString dbTypeName(quint16 id)
{
    static const char* const kNames[] = {"oaDesign", "oaTech", "oaLib / DM", "oaWafer", "oaSession", "oaDMData"};
    return id < 6 ? QString::fromLatin1(kNames[id]) : QStringLiteral("unknown");
}

// Gives lower-case digits without a prefix or padding; callers write the "0x" themselves.
QString hex(quint64 v)
{
    return QString::number(v, 16);
}

// Fixed-width fields; a wider value is written whole.
QString left(const QString& text, int width)
{
    return text.leftJustified(width);
}

QString right(const QString& text, int width)
{
    return text.rightJustified(width);
}

} // namespace

void dumpFileLines(DumpContext& ctx)
{
    const QFileInfo info(ctx.db.path);
    // The size is that of the data held in memory, whereas the name and path come from the path
    // string through QFileInfo.
    const qint64 size = ctx.db.fileData.size();
    ctx.out << "File   : " << escapedText(info.fileName()) << '\n';
    ctx.out << "Path   : " << escapedText(info.absoluteFilePath()) << '\n';
    ctx.out << "Size   : " << fmtBytes(quint64(size)) << "  (" << QString::number(size) << " bytes)\n";
}

// The database type, schema revision and byte order are always written. With withMetadata the
// optional fields follow, and a field the database does not have leaves out its line instead of
// showing a default.
void dumpHeaderBlock(DumpContext& ctx, bool withMetadata)
{
    const OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    ctx.separator();
    out << "Header\n";
    // The number is printed beside the name so that an "unknown" type can still be identified.
    out << "  DB type    : " << dbTypeName(db.databaseId) << "  (id=" << QString::number(db.databaseId) << ")\n";
    out << "  Schema rev : " << QString::number(db.schemaRevision) << '\n';
    out << "  Byte order : "
        << (db.byteSwapOnRead ? QStringLiteral("opposite-endian (swapped on read)") : QStringLiteral("same-endian (native)"))
        << '\n';
    if (!withMetadata)
        return;

    if (db.dataModelRev) {
        out << "  DataModelRev: " << QString::number(db.dataModelRev->revision);
        if (!db.dataModelRev->build.isEmpty())
            out << QStringLiteral("  (build \"%1\")").arg(escapedText(db.dataModelRev->build));
        out << '\n';
    }
    if (db.softwareBuildInfo) {
        const SoftwareBuildInfo& info = *db.softwareBuildInfo;
        out << "  Written by : app \"" << escapedText(info.appVersion) << '"';
        if (!info.platform.isEmpty())
            out << " on " << escapedText(info.platform);
        out << '\n';
        // The continuation lines are indented to stand under the value of "Written by", not under
        // its label.
        out << "               appModelRev=" << QString::number(info.appModelRev)
            << " kitModelRev=" << QString::number(info.kitModelRev) << " apiMinor=" << QString::number(info.apiMinor)
            << " kitRel=" << QString::number(info.kitRel) << '\n';
        if (!info.kitVersion.isEmpty())
            out << "               kit \"" << escapedText(info.kitVersion) << "\"\n";
    }
    if (db.segmentedSchemaRev)
        out << "  SegSchemaRev: " << QString::number(*db.segmentedSchemaRev) << '\n';
    if (db.zFlags) {
        out << "  Compression : zFlags=0x" << hex(*db.zFlags);
        // The raw flag word is shown in either case; the words after it come from the separate
        // booleans. Whole-database is tested first and hides per-member, and if neither is set the
        // text is just "(COMPRESSED)".
        if (db.compressed) {
            out << "  (COMPRESSED";
            if (db.wholeDatabaseCompressed)
                out << ", whole-database";
            else if (db.perMemberCompressed)
                out << ", per-member";
            out << ')';
        } else {
            out << "  (none)";
        }
        out << '\n';
    }
    if (db.flags)
        out << "  Flags       : 0x" << hex(*db.flags) << '\n';
    if (db.createTime)
        out << "  Created     : " << fmtTime(*db.createTime) << '\n';
    // The time stamp is only a substitute for a missing last-saved time, and it is printed as a
    // plain number, not as a date.
    if (db.lastSavedTime)
        out << "  Last saved  : " << fmtTime(*db.lastSavedTime) << '\n';
    else if (db.timeStamp)
        out << "  TimeStamp   : " << QString::number(*db.timeStamp) << '\n';
}

void dumpTocListing(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    ctx.separator();
    out << "Table of contents : " << QString::number(db.toc.size()) << " sections (start offset "
        << QString::number(db.tocStart) << ", capacity " << QString::number(db.tocCapacity) << ")\n";
    // The heading uses the same widths as the rows below (20, 28, 12, 12); change them together or
    // the columns no longer line up.
    out << QStringLiteral("  %1  %2  %3  %4\n")
               .arg(left(QStringLiteral("dataID"), 20), left(QStringLiteral("name"), 28),
                   right(QStringLiteral("offset"), 12), right(QStringLiteral("size"), 12));
    for (const TocEntry& e : db.toc) {
        // Padded with zeros to 16 hex digits, so 0x1a becomes 0x000000000000001a. With the prefix
        // that makes 18 characters, which fit the column of 20.
        const QString id = QStringLiteral("0x%1").arg(e.dataId, 16, 16, QLatin1Char('0'));
        const QString name = dataIdName(e.dataId);
        // An empty entry shows a marker in the offset column and no size, so its stored offset and
        // size are not printed.
        if (e.empty) {
            out << QStringLiteral("  %1  %2  %3\n")
                       .arg(left(id, 20), left(name, 28), right(QStringLiteral("(flag/empty)"), 12));
            continue;
        }
        // All texts go into one arg call, which fills the places in a single pass; with chained
        // calls, a "%2" inside a name would be taken for a place to fill.
        out << QStringLiteral("  %1  %2  %3  %4%5\n")
                   .arg(left(id, 20), left(name, 28), right(QString::number(e.offset), 12),
                       right(QString::number(e.size), 12),
                       e.inHeaderBody ? QStringLiteral("  (in header body)") : QString());
    }
}

void dumpObjectTableListing(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    ctx.separator();
    // The first number counts the tables in the list, the second the data IDs that have a type
    // mapped to them.
    out << "Object tables : " << QString::number(db.objectTables.size()) << " present (of "
        << QString::number(db.objectTableTypes.size()) << " mapped dataIDs)\n";
    // One format serves the heading and the rows, which also repeat the widths 8, 22, 8 and 5.
    const QString format = QStringLiteral("  %1  %2  %3  %4\n");
    out << format.arg(left(QStringLiteral("dataID"), 8), left(QStringLiteral("type"), 22),
        right(QStringLiteral("rows"), 8), right(QStringLiteral("cols"), 5));
    for (const ObjTable& table : db.objectTables) {
        // Unlike the IDs in the table of contents, these are not padded with zeros. The type name
        // depends on the kind of database as well as on the type number. Without a member table of
        // contents the row count is shown as "?", not as 0, which would read as an empty table.
        out << format.arg(left(QStringLiteral("0x") + hex(table.dataId), 8),
            left(dataTypeNameForDb(db.databaseId, table.type), 22),
            right(table.hasMemberToc ? QString::number(table.usedRows) : QStringLiteral("?"), 8),
            right(QString::number(table.memberIds.size()), 5));
    }
    out << "  (rows = used table slots; columns located by member dataID)\n";
}

} // namespace oa
