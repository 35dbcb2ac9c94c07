// One section of the dump on its own, as `oadump --section` prints it: the
// file lines and the header block, then that section and nothing else.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <QRegularExpression>

namespace oa {

namespace {

// The headings a kind's section starts with, and the writer of the family of
// sections it belongs to.
struct FamilySection {
    QStringList headings;
    void (*family)(DumpContext&);
};

FamilySection familySection(TableKind kind)
{
    switch (kind) {
    case TableKind::LppHeader: return {{QStringLiteral("LPPHeader")}, dumpLayerHeaderSections};
    case TableKind::LayerHeader: return {{QStringLiteral("LayerHeader")}, dumpLayerHeaderSections};
    case TableKind::Prop: return {{QStringLiteral("Prop")}, dumpPropAndParamSections};
    case TableKind::Module: return {{QStringLiteral("Module")}, dumpHierarchySections};
    case TableKind::Block: return {{QStringLiteral("Block")}, dumpHierarchySections};
    case TableKind::Occurrence: return {{QStringLiteral("Occurrence")}, dumpHierarchySections};
    case TableKind::Net: return {{QStringLiteral("Net")}, dumpConnectivitySections};
    case TableKind::Term: return {{QStringLiteral("Term")}, dumpConnectivitySections};
    case TableKind::InstTerm: return {{QStringLiteral("InstTerm")}, dumpConnectivitySections};
    case TableKind::TechLayer: return {{QStringLiteral("Layer")}, dumpTechSections};
    case TableKind::TechPurpose: return {{QStringLiteral("Purpose")}, dumpTechSections};
    case TableKind::Boundary: return {{QStringLiteral("pr-boundary"), QStringLiteral("Boundary")}, dumpBoundarySections};
    default: return {{}, nullptr};
    }
}

// The lines of `text` that belong to a section with one of `headings`: from
// its separator and heading to the next section, or the single line that
// stands for an empty one ("<heading> : dataID ...").
QString sectionsIn(const QString& text, const QStringList& headings)
{
    static const QRegularExpression emptyTableLine(QStringLiteral("^\\S.* : dataID 0x[0-9a-f]+, "));
    const QString separator(64, QLatin1Char('-'));
    auto opens = [&](const QString& line) {
        for (const QString& heading : headings)
            if (line.startsWith(heading + QLatin1String(" : ")) || line == heading + QLatin1Char(':'))
                return true;
        return false;
    };
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // after the last line end
    QString out;
    bool inside = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line == separator) {
            inside = i + 1 < lines.size() && opens(lines[i + 1]);
        } else if (emptyTableLine.match(line).hasMatch()) {
            inside = false;
            if (opens(line))
                out += line + QLatin1Char('\n');
            continue;
        }
        if (inside)
            out += line + QLatin1Char('\n');
    }
    return out;
}

} // namespace

void dumpOneSection(DumpContext& ctx, TableKind kind)
{
    OaDatabasePrivate& db = ctx.db;
    dumpFileLines(ctx);
    if (!db.valid) {
        ctx.out << "ERROR  : " << escapedText(db.error) << "\n\n";
        return;
    }
    ctx.section(QStringLiteral("Header"), [&] { dumpHeaderBlock(ctx, true); });
    ctx.decodeShapes();
    ctx.decodeDesign();
    ctx.decodeTables();
    switch (kind) {
    case TableKind::Header: break;
    case TableKind::Toc: ctx.section(QStringLiteral("Table of contents"), [&] { dumpTocListing(ctx); }); break;
    case TableKind::ObjectTableMap:
        if (db.hasDataTableMap)
            ctx.section(QStringLiteral("Object tables"), [&] { dumpObjectTableListing(ctx); });
        break;
    case TableKind::Strings: ctx.section(QStringLiteral("String table"), [&] { dumpStringTableBlock(ctx); }); break;
    case TableKind::Inst:
        ctx.section(QStringLiteral("instances"), [&] { dumpInstanceSection(ctx); });
        ctx.section(QStringLiteral("vias"), [&] { dumpViaSection(ctx); });
        break;
    case TableKind::Shape: ctx.section(QStringLiteral("shapes"), [&] { dumpShapeSection(ctx); }); break;
    case TableKind::UndecodedTables:
        ctx.section(QStringLiteral("unlisted tables"), [&] { dumpUnlistedTables(ctx); });
        break;
    case TableKind::ObjectTableBlocks: dumpObjectTableBlock(ctx); break;
    default: {
        // The section's family writes into a scratch text; its own lines are
        // taken from there.
        const FamilySection wanted = familySection(kind);
        if (!wanted.family || !db.hasDataTableMap)
            break;
        if (wanted.family == dumpTechSections && db.databaseId != DbType::Tech)
            break;
        QString text;
        QTextStream scratch(&text);
        DumpContext family{db, scratch, ctx.options};
        family.section(QStringLiteral("section"), [&] { wanted.family(family); });
        scratch.flush();
        ctx.out << sectionsIn(text, wanted.headings);
        break;
    }
    }
    ctx.out << '\n';
}

} // namespace oa
