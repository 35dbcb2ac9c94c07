#include "layouttranscript.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace layouttranscript {

Signal parse(const QString& line)
{
    Signal signal;
    const qsizetype open = line.indexOf(QLatin1Char('('));
    if (open < 0 || !line.endsWith(QLatin1Char(')'))) {
        signal.name = line;
        return signal;
    }
    signal.name = line.left(open);
    const QString body = line.mid(open + 1, line.size() - open - 2);
    QString arg;
    int depth = 0;
    bool quoted = false;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (quoted) {
            arg += c;
            if (c == QLatin1Char('\\') && i + 1 < body.size())
                arg += body[++i];
            else if (c == QLatin1Char('"'))
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = true;
        else if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(')') || c == QLatin1Char(']'))
            --depth;
        if (depth == 0 && c == QLatin1Char(',') && i + 1 < body.size() && body[i + 1] == QLatin1Char(' ')) {
            signal.args << arg;
            arg.clear();
            ++i;
            continue;
        }
        arg += c;
    }
    if (!body.isEmpty())
        signal.args << arg;
    return signal;
}

QString unquoted(const QString& arg)
{
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('"')) || !arg.endsWith(QLatin1Char('"')))
        return arg;
    QString text;
    for (qsizetype i = 1; i + 1 < arg.size(); ++i) {
        if (arg[i] == QLatin1Char('\\') && i + 2 < arg.size())
            ++i;
        text += arg[i];
    }
    return text;
}

QString withAngleBrackets(QString kitName)
{
    return kitName.replace(QLatin1Char('['), QLatin1Char('<')).replace(QLatin1Char(']'), QLatin1Char('>'));
}

namespace {

bool isShape(const QString& name)
{
    return name == QLatin1String("addBox") || name == QLatin1String("addPath") || name == QLatin1String("addPolygon")
           || name == QLatin1String("addText");
}

bool isPlacement(const QString& name)
{
    return name == QLatin1String("addCellRef") || name == QLatin1String("addCellRefArray");
}

} // namespace

CellTree checkCellTree(const QStringList& transcript)
{
    CellTree tree;
    QStringList open;
    QSet<QString> received, evaluated;
    for (const QString& line : transcript) {
        const Signal s = parse(line);
        const QString first = unquoted(s.args.value(0));
        if (s.name == QLatin1String("addCell")) {
            if (received.contains(first))
                tree.problems << QStringLiteral("cell %1 sent twice").arg(first);
            received.insert(first);
            open << first;
            ++tree.cells;
        } else if (s.name == QLatin1String("endCell")) {
            if (open.isEmpty())
                tree.problems << QStringLiteral("endCell without addCell");
            else
                open.removeLast();
        } else if (s.name == QLatin1String("pcellPluginMissing")) {
            evaluated.insert(first);
        } else if (isPlacement(s.name)) {
            ++tree.placements;
            if (!received.contains(first) && !evaluated.contains(first))
                tree.problems << QStringLiteral("%1 placed before it was sent").arg(first);
        } else if (isShape(s.name)) {
            ++tree.shapes;
        } else if (s.name == QLatin1String("reportError")) {
            ++tree.reports[first];
        }
        if (open.isEmpty() && (isShape(s.name) || isPlacement(s.name)))
            tree.problems << QStringLiteral("%1 outside a cell").arg(s.name);
    }
    if (!open.isEmpty())
        tree.problems << QStringLiteral("cells not ended: %1").arg(open.join(QLatin1String(", ")));
    return tree;
}

// ---------------------------------------------------------------------------
// The differences the two plug-ins are specified to make, in one place. Each
// is taken out of the two transcripts (or compared by its own rule) before
// the rest must be equal line for line.

namespace {

// A cell name that carries a hash of parameters (pcell variants, vias).
const QRegularExpression kHashedName(QStringLiteral("~[0-9a-f]{32}"));

// Reports about standard vias: the native plug-in reads the technology file
// itself and names what fails its own way ("tech.db required for standard
// via", "std via definition not found: ", "standard via "), with the via's
// name; the kit reports a missing definition with its name, and leaves a
// via it cannot draw out without a report.
// It also names a technology its library names or references and lib.defs
// does not define, once a read, instead of each via.
bool isStdViaReport(const QString& message)
{
    return message.startsWith(QLatin1String("tech.db required for standard via"))
           || message.startsWith(QLatin1String("std via definition not found")) || message.startsWith(QLatin1String("standard via "))
           || message.startsWith(QLatin1String("referenced technology not found: "));
}

struct Normalized {
    QStringList lines;
    QString units;                     // the first setUnits
    QString topView;                   // the top cell's view
    QHash<QString, QSet<QString>> pins; // by cell
    QHash<QString, QStringList> cells;  // every line of each cell, as sent
};

QString line(const QString& name, const QStringList& args)
{
    return name + QLatin1Char('(') + args.join(QLatin1String(", ")) + QLatin1Char(')');
}

// The via cells: those in which the linked plug-in sent a via's name/value
// list; those the native plug-in sent without a library (standard vias).
QSet<QString> viaCells(const QStringList& transcript, bool native)
{
    QSet<QString> vias, withLibrary;
    QStringList open;
    for (const QString& text : transcript) {
        const Signal s = parse(text);
        if (s.name == QLatin1String("addCell")) {
            open << unquoted(s.args.value(0));
            if (native)
                vias.insert(open.last());
        } else if (s.name == QLatin1String("endCell") && !open.isEmpty()) {
            open.removeLast();
        } else if (open.isEmpty()) {
            continue;
        } else if (!native && s.name == QLatin1String("addCellData") && unquoted(s.args.value(0)) == QLatin1String("oaType")) {
            vias.insert(open.last());
        } else if (native && s.name == QLatin1String("addCellNumData") && s.args.value(0) == QLatin1String("1")) {
            withLibrary.insert(open.last());
        }
    }
    return vias - withLibrary;
}

// A string property's value as the native reader gives it (in double
// quotes) without those quotes, its own characters left as printed.
QString withoutReaderQuotes(const QString& arg)
{
    const QString quote = QStringLiteral("\\\"");
    if (arg.size() >= 6 && arg.startsWith(QLatin1Char('"') + quote) && arg.endsWith(quote + QLatin1Char('"')))
        return QLatin1Char('"') + arg.mid(3, arg.size() - 6) + QLatin1Char('"');
    return arg;
}

bool isLayerMap(const Signal& s)
{
    return s.name == QLatin1String("clearLayerMap") || s.name == QLatin1String("setLayerMap")
           || (s.name == QLatin1String("reportError")
               && unquoted(s.args.value(0)) == QLatin1String("No tech.db, map layer by number."));
}

// `withoutLayerMap`: a view that is itself a pcell Korvane evaluates; the
// native plug-in tells so before it would send a layer map, the linked one
// after sending it.
Normalized normalize(const QStringList& transcript, bool native, bool withoutLayerMap = false)
{
    Normalized n;
    const QSet<QString> vias = viaCells(transcript, native);
    QStringList open;
    for (const QString& text : transcript) {
        Signal s = parse(text);
        if (withoutLayerMap && isLayerMap(s))
            continue;
        const QString cell = open.isEmpty() ? QString() : open.last();
        if (!cell.isEmpty())
            n.cells[cell] << text;
        if (s.name == QLatin1String("addCell")) {
            open << unquoted(s.args.value(0));
        } else if (s.name == QLatin1String("endCell") && !open.isEmpty()) {
            open.removeLast();
        } else if (s.name == QLatin1String("addCellNumData") && s.args.value(0) == QLatin1String("4") && open.size() == 1
                   && n.topView.isEmpty()) {
            n.topView = unquoted(s.args.value(1));
        }
        // Units: the native plug-in sends them for every cell, after its
        // data; the linked one once, for the top cell, before it.
        if (s.name == QLatin1String("setUnits")) {
            if (n.units.isEmpty())
                n.units = text;
            continue;
        }
        // Pins: the native plug-in sends a cell's pin and terminal names
        // after its shapes, once each; the linked one a name after each
        // figure of a pin. Compared as sets.
        if (s.name == QLatin1String("addPin")) {
            n.pins[cell].insert(withAngleBrackets(unquoted(s.args.value(0))));
            continue;
        }
        // Cell data: the native plug-in sends the block's properties, the
        // linked one a pcell's parameters and a via's name/value list.
        if (s.name.startsWith(QLatin1String("addCellData")))
            continue;
        // A via cell of the linked plug-in is a design of the technology's
        // library, which it names; the native one names none.
        if (!native && s.name == QLatin1String("addCellNumData") && s.args.value(0) == QLatin1String("1") && vias.contains(cell))
            continue;
        // Pcells Korvane evaluates: the native plug-in asks first and tells
        // only when Korvane lacks the variant, the linked one tells, then
        // asks; each names and lists the parameters its own way.
        if (s.name == QLatin1String("pcellPluginMissing"))
            continue;
        if (s.name == QLatin1String("reportError") && isStdViaReport(unquoted(s.args.value(0))))
            continue;
        // The note on a technology without layers whose references lib.defs
        // does not define: the native plug-in follows a tech.db's references,
        // the linked one takes the tech.db as it is.
        if (native && s.name == QLatin1String("reportError")
            && unquoted(s.args.value(0)) == QLatin1String("No tech.db, map layer by number.")
            && unquoted(s.args.value(2)).contains(QLatin1String(" references ")))
            continue;
        // The note on a missing technology: the native plug-in names the
        // library its data.dm points to, the linked one its own tech.db.
        if (s.name == QLatin1String("reportError") && unquoted(s.args.value(0)) == QLatin1String("No tech.db, map layer by number.")
            && s.args.size() == 3)
            s.args[2] = QString();
        // A via has no name of its own: the native reader numbers it, the kit
        // names it after its definition.
        if (isPlacement(s.name) && vias.contains(unquoted(s.args.value(0))) && !s.args.isEmpty())
            s.args.last() = QString();
        if (native) {
            // String properties: the native reader quotes string values.
            if (s.name == QLatin1String("addProperty") && s.args.size() == 2)
                s.args[1] = withoutReaderQuotes(s.args[1]);
            // Texts without a stored alignment: -1 natively, the kit's
            // default (upper left, 0) through the kit.
            if (s.name == QLatin1String("addText") && s.args.size() == 7 && s.args[5] == QLatin1String("-1"))
                s.args[5] = QStringLiteral("0");
            // Variable-end paths: caps 4 natively, 0 with the extensions
            // through the kit.
            if (s.name == QLatin1String("addPath") && s.args.size() == 7 && s.args[4] == QLatin1String("4"))
                s.args[4] = QStringLiteral("0");
        }
        n.lines << line(s.name, s.args);
    }
    return n;
}

// Terminal labels: the linked plug-in labels a terminal that no text names
// at its first pin figure, in the kit's native name space (a bus bit's text
// d<3> names no net d[3], so a bit gets a label beside its text); the native
// plug-in sends no such text.
QStringList withoutTerminalLabels(const Normalized& linked, const Normalized& native)
{
    QStringList kept;
    QStringList open;
    for (const QString& text : linked.lines) {
        const Signal s = parse(text);
        if (s.name == QLatin1String("addCell"))
            open << unquoted(s.args.value(0));
        else if (s.name == QLatin1String("endCell") && !open.isEmpty())
            open.removeLast();
        const QString cell = open.isEmpty() ? QString() : open.last();
        const bool label = s.name == QLatin1String("addText") && s.args.size() == 7 && s.args[2] == QLatin1String("0")
                           && s.args[5] == QLatin1String("0") && s.args[6] == QLatin1String("\"\"");
        if (label && !native.cells.value(cell).contains(text)) {
            const QString name = withAngleBrackets(unquoted(s.args[0]));
            if (linked.pins.value(cell).contains(name) || native.pins.value(cell).contains(name))
                continue;
        }
        kept << text;
    }
    return kept;
}

bool namesCell(const QString& signal)
{
    return signal == QLatin1String("addCell") || signal == QLatin1String("existCell") || signal == QLatin1String("setCurrentCell")
           || isPlacement(signal);
}

} // namespace

QString unexpectedDifference(const QStringList& linkedTranscript, const QStringList& nativeTranscript)
{
    const Normalized native = normalize(nativeTranscript, true);
    const bool pcellView =
        !nativeTranscript.isEmpty() && parse(nativeTranscript.first()).name == QLatin1String("pcellPluginMissing");
    const Normalized linked = normalize(linkedTranscript, false, pcellView);
    // Units are compared for the top cell of a view named "layout" only: the
    // native plug-in looks them up by the view's name, the kit by the
    // design's view type.
    if (native.topView == QLatin1String("layout") && !linked.units.isEmpty() && linked.units != native.units)
        return QStringLiteral("units: linked %1, native %2").arg(linked.units, native.units);
    const QStringList linkedLines = withoutTerminalLabels(linked, native);
    // Cell names that carry a parameter hash (vias, pcell variants) may
    // differ, one native name for one linked name throughout.
    QHash<QString, QString> toLinked, toNative;
    for (qsizetype i = 0; i < std::max(linkedLines.size(), native.lines.size()); ++i) {
        const QString l = linkedLines.value(i), n = native.lines.value(i);
        const Signal ls = parse(l), ns = parse(n);
        if (ls.name == ns.name && namesCell(ls.name) && ls.args.size() == ns.args.size() && !ls.args.isEmpty()
            && ls.args.mid(1) == ns.args.mid(1)) {
            const QString ln = unquoted(ls.args[0]), nn = unquoted(ns.args[0]);
            const bool hashed = ln.contains(kHashedName) || nn.contains(kHashedName);
            const bool consistent = toLinked.value(nn, ln) == ln && toNative.value(ln, nn) == nn;
            if ((ln == nn || hashed) && consistent) {
                toLinked.insert(nn, ln);
                toNative.insert(ln, nn);
                continue;
            }
        } else if (l == n) {
            continue;
        }
        return QStringLiteral("line %1: linked %2, native %3").arg(i).arg(l.isEmpty() ? QStringLiteral("(none)") : l,
                                                                           n.isEmpty() ? QStringLiteral("(none)") : n);
    }
    for (auto it = linked.pins.cbegin(); it != linked.pins.cend(); ++it)
        if (!native.pins.value(toNative.value(it.key(), it.key())).contains(it.value()))
            return QStringLiteral("pins of %1: linked %2 not all among the native ones").arg(it.key(), QStringList(it.value().values()).join(QLatin1String(", ")));
    return {};
}

} // namespace layouttranscript
