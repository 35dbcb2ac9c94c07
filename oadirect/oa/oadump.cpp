// The text dump frame: entry points, order of the blocks and the line
// conventions the sections share.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"
#include "oatypecodes.h"

#include <QDateTime>
#include <QIODevice>

namespace oa {

namespace {

// Both rules are 64 characters wide and already end in a newline, so callers stream them without
// adding one.
const QString kBanner = QString(64, QLatin1Char('=')) + QLatin1Char('\n');
const QString kSeparator = QString(64, QLatin1Char('-')) + QLatin1Char('\n');

} // namespace

void DumpContext::separator()
{
    out << kSeparator;
}

void DumpContext::emptyTableLine(const QString& name, quint32 type)
{
    // Only the first table of the type is reported. The loop returns after it, so a second table
    // of the same type adds no line.
    for (const ObjTable& table : db.objectTables) {
        if (table.type != type)
            continue;
        // All four values go into one arg() call, which fills the places in a single pass, so a
        // "%1" inside the name is printed as it stands. The row count is a question mark when the
        // table has no member TOC.
        out << QStringLiteral("%1 : dataID 0x%2, %3 rows, %4 columns\n")
                   .arg(name, QString::number(table.dataId, 16),
                       table.hasMemberToc ? QString::number(table.usedRows) : QStringLiteral("?"),
                       QString::number(table.memberIds.size()));
        return;
    }
}

void DumpContext::techNameList(quint32 type)
{
    // constFind looks the type up without inserting an empty list for a type that has no names. A
    // missing entry and an empty list both print nothing, not even a separator.
    const auto it = db.tables.techNamesByType.constFind(type);
    if (it == db.tables.techNamesByType.cend() || it->isEmpty())
        return;
    separator();
    out << techDataTypeName(type) << " : " << QString::number(it->size()) << '\n';
    // A name whose number is 0 is labelled with its index instead.
    for (const TechNameRecord& name : *it)
        out << QStringLiteral("  %1 \"%2\"\n").arg(name.number != 0 ? QString::number(name.number) : QString::number(name.index), name.name);
}

QString fmtBytes(unsigned long long bytes)
{
    // The unit is chosen from the exact byte count, before rounding to two decimals: 1536 gives
    // "1.50 KiB", and 500 stays a whole number as "500 B".
    constexpr unsigned long long kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
    if (bytes >= kGiB)
        return QStringLiteral("%1 GiB").arg(QString::number(double(bytes) / double(kGiB), 'f', 2));
    if (bytes >= kMiB)
        return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / double(kMiB), 'f', 2));
    if (bytes < kKiB)
        return QStringLiteral("%1 B").arg(bytes);
    return QStringLiteral("%1 KiB").arg(QString::number(double(bytes) / double(kKiB), 'f', 2));
}

QString fmtTime(unsigned long long seconds)
{
    if (seconds == 0 || seconds == ~0ull)
        return QStringLiteral("(unset)");
    // A count of seconds that gives no valid date leaves the date text blank, and the raw number
    // after it still shows what was stored.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
    const QString date = when.isValid() ? when.toString(Qt::ISODate) : QString();
    return QStringLiteral("%1 UTC  (raw %2)").arg(date, QString::number(seconds));
}

void dumpAll(OaDatabasePrivate& db, QTextStream& out, const DumpOptions& options)
{
    DumpContext ctx{db, out, options};
    out << kBanner;
    dumpFileLines(ctx);
    // An invalid database gets only the banner, the file lines and its error, and none of the
    // sections below run on it.
    if (!db.valid) {
        out << "ERROR  : " << db.error << "\n\n";
        return;
    }
    dumpHeaderBlock(ctx, true);
    if (options.includeToc)
        dumpTocListing(ctx);
    if (options.includeTables && db.hasDataTableMap)
        dumpObjectTableListing(ctx);
    // The listing above needs only the table map, while these sections also need at least one
    // object table.
    if (options.includeTables && db.hasDataTableMap && !db.objectTables.isEmpty()) {
        // Sections such as dumpLppHeaders read the lists of db without decoding them, so the
        // decodes must come first. Without parsed strings they are skipped here, and the sections
        // print from whatever the lists hold at this point.
        if (db.stringsParsed) {
            db.decodeShapes();
            db.decodeTables();
        }
        ctx.separator();
        out << "Object table blocks\n";
        dumpLayerHeaderSections(ctx);
        dumpPropAndParamSections(ctx);
        dumpHierarchySections(ctx);
        dumpConnectivitySections(ctx);
        dumpGroupSections(ctx);
        dumpBoundarySections(ctx);
        dumpVectorAndGlobalSections(ctx);
        dumpBlockageAndFeatureSections(ctx);
        if (db.databaseId == DbType::Tech)
            dumpTechSections(ctx);
        // Comes after the section families, because it shows just the tables whose types are not
        // assigned to a section.
        dumpUnlistedTables(ctx);
    }
    // Requested again outside the block above, which the options or an empty table list can skip,
    // because the instance and shape sections are written either way.
    db.decodeShapes();
    db.decodeDesign();
    db.decodeTables();
    dumpInstanceSection(ctx);
    dumpShapeSection(ctx);
    if (db.databaseId == DbType::Design)
        dumpManagedFilesBlock(ctx);
    if (options.includeStrings)
        dumpStringTableBlock(ctx);
    out << '\n';
}

void OaDatabaseDumper::dump(const OaDatabase& database, QTextStream& out, const DumpOptions& options)
{
    // The constness of the database does not carry over to what d points to, so a dump of a const
    // database can still run its decodes.
    dumpAll(*database.d, out, options);
}

void OaDatabaseDumper::dumpSection(const OaDatabase& database, QTextStream& out, TableKind kind,
    const DumpOptions& options)
{
    OaDatabasePrivate& db = *database.d;
    // The header alone skips dumpAll and so starts none of its decodes. It also passes false for
    // the metadata that a full dump asks for.
    if (kind == TableKind::Header) {
        DumpContext ctx{db, out, options};
        out << kBanner;
        dumpFileLines(ctx);
        if (db.valid) {
            dumpHeaderBlock(ctx, false);
            out << '\n';
        } else {
            out << "ERROR  : " << db.error << "\n\n";
        }
        return;
    }
    // Works on a copy, so the caller's options stay as they are and the remaining ones, such as
    // sortStrings, still apply. The three switches start off and the kind turns on at most one.
    DumpOptions adjusted = options;
    adjusted.includeToc = false;
    adjusted.includeStrings = false;
    adjusted.includeTables = false;
    switch (kind) {
    case TableKind::Toc: adjusted.includeToc = true; break;
    case TableKind::Strings: adjusted.includeStrings = true; break;
    // Instances and shapes need no switch, since dumpAll writes both for a valid database whatever
    // the options.
    case TableKind::Inst:
    case TableKind::Shape:
    case TableKind::Header: break;
    default:
        // Accepts a single bit no higher than Boundary: 8 & 7 is 0 and passes, 12 & 11 is 8 and
        // fails. The switch covers all object table output, not just the table of this kind.
        adjusted.includeTables = quint32(kind) != 0 && (quint32(kind) & (quint32(kind) - 1)) == 0
            && quint32(kind) <= quint32(TableKind::Boundary);
        break;
    }
    dumpAll(db, out, adjusted);
}

QString OaDatabase::dumpText(const DumpOptions& options) const
{
    // Declared before the stream, which keeps a pointer to it, so that the stream is destroyed
    // first.
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    dump(stream, options);
    stream.flush();
    return text;
}

void OaDatabase::dump(QTextStream& stream, const DumpOptions& options) const
{
    OaDatabaseDumper::dump(*this, stream, options);
}

QString OaDatabase::dumpSection(TableKind kind, const DumpOptions& options) const
{
    QString text;
    QTextStream stream(&text, QIODevice::ReadWrite);
    dumpSection(stream, kind, options);
    stream.flush();
    return text;
}

void OaDatabase::dumpSection(QTextStream& stream, TableKind kind, const DumpOptions& options) const
{
    OaDatabaseDumper::dumpSection(*this, stream, kind, options);
}

} // namespace oa
