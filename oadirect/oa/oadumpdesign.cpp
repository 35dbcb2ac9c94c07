// Dump sections of layer headers, properties, parameters, pcell definitions
// and the design hierarchy.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

namespace oa {

namespace {

void dumpLppHeaders(DumpContext& ctx)
{
    const QList<LppHeaderRecord>& lpps = ctx.db.lppHeaders;
    if (lpps.isEmpty()) {
        // With no decoded records, a table of this type in the file still gets its summary line.
        ctx.emptyTableLine(QStringLiteral("LPPHeader"), 24);
        return;
    }
    ctx.separator();
    ctx.out << "LPPHeader : " << QString::number(lpps.size()) << '\n';
    // A reserved purpose is printed as -1 in place of the stored number, the same form
    // writeShapeLine uses, so the layer/purpose pairs of both sections can be matched.
    for (const LppHeaderRecord& lpp : lpps) {
        ctx.out << "lpp " << QString::number(lpp.row) << " on " << QString::number(lpp.layer) << '/'
                << (lpp.reservedPurpose ? QStringLiteral("-1") : QString::number(lpp.purpose));
        // All ones counts as no reference, and the line then ends after the purpose.
        if (lpp.layerHeader != 0xFFFFFFFFu)
            ctx.out << " layerHeader " << QString::number(lpp.layerHeader);
        ctx.out << '\n';
    }
}

void dumpLayerHeaders(DumpContext& ctx)
{
    const QList<LayerHeaderRecord>& headers = ctx.db.layerHeaders;
    if (headers.isEmpty()) {
        ctx.emptyTableLine(QStringLiteral("LayerHeader"), 25);
        return;
    }
    ctx.separator();
    ctx.out << "LayerHeader : " << QString::number(headers.size()) << '\n';
    // The row as the record holds it, counted from 0: the numbering the LPP
    // headers' layerHeader references use.
    for (const LayerHeaderRecord& header : headers)
        ctx.out << "layerHeader " << QString::number(header.row) << " layer " << QString::number(header.layer)
                << " mask " << QString::number(header.mask) << '\n';
}

// The data ID is in hexadecimal, offset and size in decimal: ID 26 at offset 4096 with 80 bytes
// gives "dataID 0x1a  offset 4096  size 80".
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
    // dumpAll does not call this decode itself, so it runs here, and valid may be read only after
    // it. A database without such a definition prints nothing.
    ctx.db.decodeCiranovaPcell();
    const CiranovaPcellInfo& pcell = ctx.db.ciranovaPcell;
    if (!pcell.valid)
        return;
    ctx.separator();
    ctx.out << "Ciranova PcellDef\n";
    // Labels are padded to 11 characters, so that their colons line up with that of the toc line.
    textLine(ctx.out, "evaluator  ", pcell.evaluator);
    textLine(ctx.out, "pythonClass", pcell.pythonClass);
    textLine(ctx.out, "codePkg    ", pcell.codePkg);
    textLine(ctx.out, "techHint   ", pcell.techHint);
    tocLine(ctx.out, pcell.dataId, pcell.offset, pcell.size);
}

void dumpSkillPcell(DumpContext& ctx)
{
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
        // Each parameter is escaped before joining, so a line break inside one cannot split the
        // list over two lines.
        for (const QString& param : pcell.params)
            params << escapedText(param);
        out << "  params     : " << params.join(QStringLiteral(", ")) << '\n';
    }
    // The length is the record's own field, not measured from the text printed below, and it is
    // shown even when that text is empty.
    out << "  sourceLen  : " << QString::number(pcell.sourceLen) << '\n';
    tocLine(out, pcell.dataId, pcell.offset, pcell.size);
    if (pcell.source.isEmpty())
        return;
    // Line by line, so the line ends of the source stay line ends (a source
    // ending in one gives a last, empty line); tabs indent code and stay too.
    out << "---- Skill source ----\n";
    for (const QString& line : pcell.source.split(QLatin1Char('\n'))) {
        // escapedText would turn a tab into a visible \t, so the line is cut at its tabs, the
        // pieces are escaped and the tabs put back. A carriage return is still escaped, so source
        // with CRLF line ends shows \r at the end of its lines.
        QStringList pieces = line.split(QLatin1Char('\t'));
        for (QString& piece : pieces)
            piece = escapedText(piece);
        out << "  " << pieces.join(QLatin1Char('\t')) << '\n';
    }
    out << "---- end Skill source ----\n";
}

} // namespace

void dumpLayerHeaderSections(DumpContext& ctx)
{
    // The table types 24 and 25 looked up by these two writers are taken as design types;
    // shownBySection lists them for design databases and not for technology ones.
    if (ctx.db.databaseId != DbType::Design)
        return;
    dumpLppHeaders(ctx);
    dumpLayerHeaders(ctx);
}

void dumpPropAndParamSections(DumpContext& ctx)
{
    // Neither writer checks the database kind. Each goes by the valid flag its decode leaves, so
    // both, one or none may print.
    dumpCiranovaPcell(ctx);
    dumpSkillPcell(ctx);
}

void dumpHierarchySections(DumpContext&)
{
}

} // namespace oa
