// Dump sections of layer headers, properties, parameters, pcell definitions
// and the design hierarchy.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <algorithm>
#include <utility>

namespace oa {

namespace {

// Prints layer headers, properties, parameters, pcell definitions and the module, block and
// occurrence tables. The three functions at the end are the entries, and the layer header one does
// nothing unless the database is a design. Pcell data is decoded on request just before it is
// read, and its block appears only if the result is marked valid. Properties write their own
// heading, because the count must leave out those owned by shapes. Links between hierarchy records
// are stored from 0 and shown plus one.
void dumpLppHeaders(DumpContext& ctx)
{
    const QList<LppHeaderRecord>& lpps = ctx.db.lppHeaders;
    if (!ctx.beginSection(QStringLiteral("LPPHeader"), lpps.size(), DumpContext::WhenEmpty::TableLine, 24))
        return;
    for (const LppHeaderRecord& lpp : lpps) {
        // A reserved purpose is shown as -1 whatever the purpose field holds, so layer 5 gives
        // 5/-1.
        ctx.out << "lpp " << QString::number(lpp.row) << " on " << QString::number(lpp.layer) << '/'
                << (lpp.reservedPurpose ? QStringLiteral("-1") : QString::number(lpp.purpose));
        // All bits set means no reference. The number is printed without adding one, so it matches
        // the rows in the LayerHeader section.
        if (lpp.layerHeader != 0xFFFFFFFFu)
            ctx.out << " layerHeader " << QString::number(lpp.layerHeader);
        ctx.out << '\n';
    }
}

void dumpLayerHeaders(DumpContext& ctx)
{
    const QList<LayerHeaderRecord>& headers = ctx.db.layerHeaders;
    if (!ctx.beginSection(QStringLiteral("LayerHeader"), headers.size(), DumpContext::WhenEmpty::TableLine, 25))
        return;
    // The row as the record holds it, counted from 0: the numbering the LPP
    // headers' layerHeader references use.
    for (const LayerHeaderRecord& header : headers)
        ctx.out << "layerHeader " << QString::number(header.row) << " layer " << QString::number(header.layer)
                << " mask " << QString::number(header.mask) << '\n';
}

// Shared by both pcell blocks. The id is in hex and the other two in decimal: an id of 255 reads
// 0xff.
void tocLine(QTextStream& out, quint64 dataId, quint64 offset, quint64 size)
{
    out << "  toc        : dataID 0x" << QString::number(dataId, 16) << "  offset " << QString::number(offset)
        << "  size " << QString::number(size) << '\n';
}

// "  <label>: <text>" when the text is non-empty.
void textLine(QTextStream& out, const char* label, const QString& text)
{
    if (!text.isEmpty())
        out << "  " << label << ": " << escapedText(text) << '\n';
}

void dumpCiranovaPcell(DumpContext& ctx)
{
    // Fills ctx.db.ciranovaPcell, so it has to run before the valid flag below is read.
    ctx.db.decodeCiranovaPcell();
    const CiranovaPcellInfo& pcell = ctx.db.ciranovaPcell;
    // Returning before the separator keeps a database without this definition from getting an
    // empty block.
    if (!pcell.valid)
        return;
    ctx.separator();
    ctx.out << "Ciranova PcellDef\n";
    textLine(ctx.out, "evaluator  ", pcell.evaluator);
    textLine(ctx.out, "pythonClass", pcell.pythonClass);
    textLine(ctx.out, "codePkg    ", pcell.codePkg);
    textLine(ctx.out, "techHint   ", pcell.techHint);
    tocLine(ctx.out, pcell.dataId, pcell.offset, pcell.size);
}

void dumpSkillPcell(DumpContext& ctx)
{
    // The same order as for the other pcell kind: decode first, then test the flag, then write.
    ctx.db.decodeSkillPcell();
    const SkillPcellInfo& pcell = ctx.db.skillPcell;
    if (!pcell.valid)
        return;
    QTextStream& out = ctx.out;
    ctx.separator();
    out << "Skill PcellDef\n";
    textLine(out, "evaluator  ", pcell.evaluator);
    textLine(out, "procedure  ", pcell.procedure);
    textLine(out, "genView    ", pcell.genView);
    if (!pcell.params.isEmpty()) {
        out << "  paramCount : " << QString::number(pcell.params.size()) << '\n';
        QStringList params;
        // Each name is escaped on its own before joining, so the separators between them stay as
        // written.
        for (const QString& param : pcell.params)
            params << escapedText(param);
        out << "  params     : " << params.join(QStringLiteral(", ")) << '\n';
    }
    // The length comes from the decoded record, not from the text printed below, and is shown even
    // when there is no source text.
    out << "  sourceLen  : " << QString::number(pcell.sourceLen) << '\n';
    tocLine(out, pcell.dataId, pcell.offset, pcell.size);
    if (pcell.source.isEmpty())
        return;
    // Line by line, so the line ends of the source stay line ends (a source
    // ending in one gives a last, empty line); tabs indent code and stay too.
    out << "---- Skill source ----\n";
    for (const QString& line : pcell.source.split(QLatin1Char('\n'))) {
        // Tabs are taken out before escaping and put back after it, so escapedText does not get to
        // see them. A line of one tab and "if" splits into an empty piece and "if", and comes out
        // as two spaces, the tab and "if".
        QStringList pieces = line.split(QLatin1Char('\t'));
        for (QString& piece : pieces)
            piece = escapedText(piece);
        out << "  " << pieces.join(QLatin1Char('\t')) << '\n';
    }
    out << "---- end Skill source ----\n";
}

// " on <owner type>" or " on <owner type> #<owner + 1>" when the owner is set.
QString ownerPiece(quint16 dbType, const PropRecord& prop)
{
    // Both parts must be unset for the piece to vanish; a type without an index still gives the
    // type name.
    if (prop.ownerType == kNoRef && prop.ownerIndex == kNoRef)
        return QString();
    QString piece = QStringLiteral(" on ") + dataTypeNameForDb(dbType, prop.ownerType);
    // The sum is made in 64 bits so it cannot wrap; an index of 0 is shown as #1.
    if (prop.ownerIndex != kNoRef)
        piece += QStringLiteral(" #") + QString::number(quint64(prop.ownerIndex) + 1);
    return piece;
}

// The owner type by which dumpProps recognises properties that belong to shapes.
constexpr quint32 kShapeTableType = 26;

void dumpProps(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    const QList<PropRecord>& props = db.tables.props;
    // Looks at the whole table, before shape properties are taken out. A design that has only
    // those therefore gets the heading with a count of 0, not the line for an empty table.
    if (props.isEmpty()) {
        ctx.emptyTableLine(QStringLiteral("Prop"), 0);
        return;
    }
    // A design's shape properties are written under their shapes.
    auto listed = [&](const PropRecord& prop) {
        // The filter applies to designs alone; in other databases each property is listed.
        return db.databaseId != DbType::Design || prop.ownerType != kShapeTableType;
    };
    ctx.separator();
    // Counts with the same test the loop uses, so the number in the heading equals the number of
    // lines. Change the test in one place and both follow.
    ctx.out << "Prop : " << QString::number(std::count_if(props.cbegin(), props.cend(), listed)) << '\n';
    for (const PropRecord& prop : props)
        if (listed(prop))
            ctx.out << propLineBody("prop", prop, db.tables.texts, propSubTypeName(prop.subType))
                    << ownerPiece(db.databaseId, prop) << '\n';
}

void dumpParams(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    const QList<ParamRecord>& params = db.tables.params;
    // One table serves both kinds of database, and only the heading differs.
    const QString name = db.databaseId == DbType::Tech ? QStringLiteral("TechParam") : QStringLiteral("DesignParam");
    if (!ctx.beginSection(name, params.size(), DumpContext::WhenEmpty::TableLineInDesign, 30))
        return;
    // Parameters share the line and owner helpers with properties, so a change there shows in both
    // sections. Unlike properties, they are not filtered by owner.
    for (const ParamRecord& param : params)
        ctx.out << propLineBody("param", param, db.tables.texts, paramSubTypeName(param.subType))
                << ownerPiece(db.databaseId, param) << '\n';
}

// A module's time stamp: a small value is a counter, a large one a date.
QString timeStampText(quint32 value)
{
    // The limit itself counts as a date: 999999999 is printed as it stands, 1000000000 goes to
    // fmtTime.
    return value < 1000000000u ? QString::number(value) : fmtTime(value);
}

// "  <label> <ref + 1>" when the reference is set.
void linkLine(QTextStream& out, const char* label, quint32 ref)
{
    if (ref != kNoRef)
        out << "  " << label << ' ' << QString::number(quint64(ref) + 1) << '\n';
}

void writeModule(DumpContext& ctx, const ModuleRecord& module)
{
    QTextStream& out = ctx.out;
    out << "module " << QString::number(module.index) << " name \"" << escapedText(module.name) << '"'
        << flagsText({{module.top, " top"}, {module.visibleToBlock, " visibleToBlock"}}) << '\n';
    linkLine(out, "firstOccurrence", module.firstOccurrence);
    // One non-empty part prints all three, so the slashes keep each part in its place: a first and
    // a third part give a//c.
    if (!module.origin1.isEmpty() || !module.origin2.isEmpty() || !module.origin3.isEmpty())
        out << "  origin " << escapedText(module.origin1) << '/' << escapedText(module.origin2) << '/'
            << escapedText(module.origin3) << '\n';
    if (!module.origName.isEmpty())
        out << "  origName \"" << escapedText(module.origName) << "\"\n";
    // Zero means no stamp here and for the original stamp below, so neither line is written for
    // it.
    if (module.timeStamp != 0)
        out << "  timeStamp " << timeStampText(module.timeStamp) << '\n';
    if (module.origTimeStamp != 0)
        out << "  origTimeStamp " << timeStampText(module.origTimeStamp) << '\n';
}

void writeBlock(DumpContext& ctx, const BlockRecord& block)
{
    QTextStream& out = ctx.out;
    out << "block " << QString::number(block.index);
    const ObjBox& b = block.bbox;
    // A box whose corners are the wrong way round counts as no box. Equal corners pass, so a box
    // of no width or height is still printed.
    if (b.x1 <= b.x2 && b.y1 <= b.y2)
        out << " bbox " << boxText(b);
    out << flagsText({{block.top, " top"}, {block.visibleToModule, " visibleToModule"}}) << '\n';
    if (!block.eeqMaster.isEmpty())
        out << "  eeqMaster \"" << escapedText(block.eeqMaster) << "\"\n";
}

void writeOccurrence(DumpContext& ctx, const OccurrenceRecord& occurrence)
{
    QTextStream& out = ctx.out;
    out << "occurrence " << QString::number(occurrence.index);
    if (!occurrence.moduleName.isEmpty())
        out << " module \"" << escapedText(occurrence.moduleName) << '"';
    // Ends the first line; the links that are set follow below it, each on an indented line of its
    // own.
    out << flagsText({{occurrence.top, " top"}, {occurrence.inTop, " inTop"}, {occurrence.inBlock, " inBlock"},
               {occurrence.inModule, " inModule"}})
        << '\n';
    linkLine(out, "next", occurrence.next);
    linkLine(out, "occInstHeader", occurrence.occInstHeader);
    linkLine(out, "firstInst", occurrence.firstInst);
    linkLine(out, "firstNet", occurrence.firstNet);
}

} // namespace

void dumpLayerHeaderSections(DumpContext& ctx)
{
    // Other databases get no lines at all from here, not even those for empty tables.
    if (ctx.db.databaseId != DbType::Design)
        return;
    dumpLppHeaders(ctx);
    dumpLayerHeaders(ctx);
}

// Both pcell decoders are tried whatever the kind of database; their valid flags decide whether
// anything is written.
void dumpPropAndParamSections(DumpContext& ctx)
{
    dumpProps(ctx);
    dumpParams(ctx);
    dumpCiranovaPcell(ctx);
    dumpSkillPcell(ctx);
}

void dumpHierarchySections(DumpContext& ctx)
{
    const TableLists& t = ctx.db.tables;
    constexpr auto inDesign = DumpContext::WhenEmpty::TableLineInDesign;
    recordSection(ctx, "Module", t.modules, inDesign, 62, writeModule);
    recordSection(ctx, "Block", t.blocks, inDesign, 61, writeBlock);
    recordSection(ctx, "Occurrence", t.occurrences, inDesign, 23, writeOccurrence);
}

} // namespace oa
