#include "schematictranscript.h"

#include "layouttranscript.h"

#include <QHash>
#include <QPolygon>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace schematictranscript {

// ---------------------------------------------------------------------------
// The differences the two readers are meant to make, in one place. Each row
// is taken out of the transcripts (or written in a form both share) where
// the code named in its last column says; everything else must be equal.
//
// | what | linked plug-in | native plug-in | taken out |
// |---|---|---|---|
// | notes | "Parametric symbol ..." and "Symbol opened as schematic ..." | none: a symbol reads as a schematic | the linked notes (`isNote`) |
// | cell data | library, cell and view by number, a pcell's parameters | the block's properties and the design's parameters | both (`isCellData`) |
// | instance data | every property of the instance, "labelOffset" as a point | "devicename" only | the linked properties but "devicename" (`placement`) |
// | connections | bus terminals of scalar instances, every terminal of vector instances | every terminal on a named net | the native single-bit terminals of scalar instances (`placement`) |
// | shape order | figures first, then texts and labels | one pass in the file's order | none: items compared as sorted lists |
// | texts | moved by their alignment, turned by their orientation; evaluated texts upright at their origin | at their origin, quarter turns; displays as texts of no string | place and rotation; the native texts of no string (`text`) |
// | net labels | offset from the alignment, "height" after each; labels of several nets (":", ",") left out | offset (0, 0) unless "labelOffset" | offsets and heights; the native labels of several nets (`wireLabel`) |
// | name labels, net types | setDataPointString with its data, netType | none | the linked ones (`isLinkedOnly`) |
// | ports | "type" and "symbol" after a port; a global net's pin as a port with setGlobal | neither | the port data and the global ports (`port`) |
// | dots | a dot on a net off the wire and pin layers as a wire dot; other dots as rectangles round their place | by layer alone; other dots as rectangles from their lower left | none: the corpus holds no such dots |
// | lines, paths | on a net: a wire or by bits a bus; a path off nets as its outline | on the wire layer a wire, with "bus" a bus; else a polyline | polygons and polylines by the points they touch (`figure`) |
// | bus nets | a bus by the net's bits; a bit's wire named in the kit's name space (d[3]) | a wire named as the file names the net (d<7:0>, d<3>) | a native wire on several bits as a bus, the linked names in angle brackets (`wire`) |
// | arcs | the centre of the ellipse, the first and the last point | every point of the outline, each rounded its own way | all but the ends, compared within a unit (`arcEnds`) |
// | colours | "deviceColor" unless "color" says | by layer unless "color" says | colours, but those from "color" (`ownColours`) |
// | netlist buses | a node per bit of a bus net, a device per bit of a vector instance | a node per net, a device per instance | netlists of views with buses or vector instances (the test) |
// | netlist names | terminals of bus bits in the kit's name space (in[3]); the master's cell with its view, pcell parameters | terminals as Korvane writes them (in<3>); the master's cell, its properties | cells and parameters; the linked names in angle brackets (`netlistConnections`) |

namespace {

using layouttranscript::Signal;

struct Item {
    QString head;
    QStringList data;
};

bool isData(const QString& name)
{
    return name == QLatin1String("setDataString") || name == QLatin1String("setDataPoint")
           || name == QLatin1String("upgradeToVectorPlacement") || name == QLatin1String("setVectorPlacementConnection")
           || name == QLatin1String("setGlobal");
}

// Each signal with the data signals that follow it: Korvane attaches data to
// the item sent last.
QList<Item> itemsOf(const QStringList& sent)
{
    QList<Item> items;
    for (const QString& line : sent) {
        if (!items.isEmpty() && isData(layouttranscript::parse(line).name))
            items.last().data << line;
        else
            items << Item{line, {}};
    }
    return items;
}

QString line(const QString& name, const QStringList& args)
{
    return name + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
}

QList<QPoint> pointsOf(const QString& text)
{
    static const QRegularExpression point(QStringLiteral("\\((-?\\d+),(-?\\d+)\\)"));
    QList<QPoint> points;
    for (const QRegularExpressionMatch& m : point.globalMatch(text))
        points << QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    return points;
}

QString pointText(const QPoint& p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// A net or terminal name of several bits as Korvane writes it: a range of
// more than one bit (d<7:0>) or a bundle (a,b).
bool namesSeveralBits(const QString& name)
{
    static const QRegularExpression range(QStringLiteral("<(\\d+):(\\d+)"));
    const QRegularExpressionMatch m = range.match(name);
    return name.contains(QLatin1Char(',')) || (m.hasMatch() && m.captured(1) != m.captured(2));
}

// The colour argument of a figure or text signal, by position; -1 for none.
int colourArgument(const QString& name)
{
    static const QHash<QString, int> positions{{QStringLiteral("addPolygon"), 1}, {QStringLiteral("addPolyline"), 1},
                                               {QStringLiteral("addArc"), 1},     {QStringLiteral("addText"), 1},
                                               {QStringLiteral("addCircle"), 2},  {QStringLiteral("addRect"), 2}};
    return positions.value(name, -1);
}

bool isNote(const Signal& s)
{
    return s.name == QLatin1String("reportError") && s.args.value(1) == QLatin1String("2")
           && (s.args.value(0).startsWith(QLatin1String("\"Parametric symbol"))
               || s.args.value(0).startsWith(QLatin1String("\"Symbol opened as schematic")));
}

bool isCellData(const Signal& s)
{
    return s.name.startsWith(QLatin1String("addCellData")) || s.name == QLatin1String("addCellNumData");
}

bool isLinkedOnly(const Signal& s)
{
    return s.name == QLatin1String("setDataPointString") || s.name == QLatin1String("netType");
}

// A placement with its device name, range and the connections both send.
QString placement(const Item& item, Reader reader)
{
    QStringList kept{item.head};
    const bool vector = std::any_of(item.data.begin(), item.data.end(),
                                    [](const QString& d) { return d.startsWith(QLatin1String("upgradeToVectorPlacement(")); });
    for (const QString& d : item.data) {
        const Signal s = layouttranscript::parse(d);
        if (s.name == QLatin1String("setDataString") && s.args.value(0) != QLatin1String("\"devicename\""))
            continue;
        if (s.name == QLatin1String("setDataPoint"))
            continue;
        if (s.name == QLatin1String("setVectorPlacementConnection") && reader == Reader::Native && !vector
            && !namesSeveralBits(layouttranscript::unquoted(s.args.value(0))))
            continue;
        kept << d;
    }
    return kept.join(QStringLiteral("; "));
}

// A text by its string and height (its colour taken out before).
std::optional<QString> text(const Signal& s, Reader reader)
{
    if (reader == Reader::Native && s.args.value(1) == QLatin1String("\"\""))
        return std::nullopt;
    return line(s.name, {s.args.value(1), s.args.value(3)});
}

std::optional<QString> wireLabel(const Signal& s, Reader reader)
{
    const QString name = layouttranscript::unquoted(s.args.value(1));
    if (reader == Reader::Native && (name.contains(QLatin1Char(':')) || name.contains(QLatin1Char(','))))
        return std::nullopt;
    return line(s.name, s.args.mid(0, 2));
}

std::optional<QString> port(const Item& item)
{
    if (item.data.contains(QLatin1String("setGlobal(true)")))
        return std::nullopt;
    return item.head;
}

// The distinct points a figure touches, in order: a path's outline of no
// width and the path's centre line touch the same ones.
QString figure(const Signal& s)
{
    QList<QPoint> points = pointsOf(s.args.value(0));
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    QStringList texts;
    for (const QPoint& p : points)
        texts << pointText(p);
    return QStringLiteral("figure(") + texts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// A wire or bus with the bus differences taken out.
QString wire(const Signal& s, Reader reader)
{
    const QString net = layouttranscript::unquoted(s.args.value(1));
    if (reader == Reader::Native)
        return namesSeveralBits(net) ? line(QStringLiteral("addBus"), {s.args.value(0)}) : line(s.name, s.args);
    return line(s.name, {s.args.value(0), QLatin1Char('"') + layouttranscript::withAngleBrackets(net) + QLatin1Char('"')});
}

// An arc's end points: the linked plug-in sends the centre of its ellipse
// first.
QPolygon arcEnds(const Signal& s, Reader reader)
{
    QList<QPoint> points = pointsOf(s.args.value(0));
    if (reader == Reader::Linked && !points.isEmpty())
        points.removeFirst();
    return points.isEmpty() ? QPolygon() : QPolygon({points.first(), points.last()});
}

// One item in the form both readers share, without its colour; none for
// what only one of them is meant to send.
std::optional<QString> comparableItem(const Item& item, Reader reader)
{
    Signal s = layouttranscript::parse(item.head);
    if (const int colour = colourArgument(s.name); colour >= 0)
        s.args.removeAt(colour);
    if (isCellData(s) || (reader == Reader::Linked && (isNote(s) || isLinkedOnly(s))))
        return std::nullopt;
    if (s.name == QLatin1String("addPlacement"))
        return placement(item, reader);
    if (s.name == QLatin1String("addText"))
        return text(s, reader);
    if (s.name == QLatin1String("addWireLabel"))
        return wireLabel(s, reader);
    if (s.name == QLatin1String("addPort"))
        return port(item);
    if (s.name == QLatin1String("addPolygon") || s.name == QLatin1String("addPolyline"))
        return figure(s);
    if (s.name == QLatin1String("addWire"))
        return wire(s, reader);
    if (s.name == QLatin1String("addArc"))
        return line(s.name, {}); // its ends by `arcEnds`
    return (QStringList{line(s.name, s.args)} + item.data).join(QStringLiteral("; "));
}

// The quoted names of a list written as Korvane writes them.
QString withAngleBracketNames(const QString& list)
{
    static const QRegularExpression quoted(QStringLiteral("\"[^\"]*\""));
    QString text;
    qsizetype from = 0;
    for (const QRegularExpressionMatch& m : quoted.globalMatch(list)) {
        text += list.mid(from, m.capturedStart() - from) + layouttranscript::withAngleBrackets(m.captured());
        from = m.capturedEnd();
    }
    return text + list.mid(from);
}

} // namespace

QStringList comparable(const QStringList& sent, Reader reader)
{
    QStringList items;
    for (const Item& item : itemsOf(sent))
        if (const std::optional<QString> c = comparableItem(item, reader))
            items << *c;
    items.sort();
    return items;
}

QStringList ownColours(const QStringList& sent, Reader reader)
{
    QStringList colours;
    for (const Item& item : itemsOf(sent)) {
        const Signal s = layouttranscript::parse(item.head);
        const int position = colourArgument(s.name);
        if (position < 0 || (reader == Reader::Linked && s.args.value(position) == QLatin1String("\"deviceColor\"")))
            continue;
        if (const std::optional<QString> c = comparableItem(item, reader))
            colours << *c + QStringLiteral(" in ") + s.args.value(position);
    }
    colours.sort();
    return colours;
}

QList<QPolygon> arcEnds(const QStringList& sent, Reader reader)
{
    QList<QPolygon> arcs;
    for (const QString& sentLine : sent)
        if (sentLine.startsWith(QLatin1String("addArc(")))
            arcs << arcEnds(layouttranscript::parse(sentLine), reader);
    return arcs;
}

QStringList netlistConnections(const QStringList& sent, Reader reader)
{
    static const QRegularExpression device(
        QStringLiteral("^netlistAddDevice\\((\".*\"), \".*\", (\\[.*\\], \\[[\\d, ]*\\]), \\[.*\\], \\[.*\\]\\)$"));
    QStringList connections;
    for (const QString& sentLine : sent) {
        if (const QRegularExpressionMatch d = device.match(sentLine); d.hasMatch())
            connections << d.captured(1) + QStringLiteral(": ")
                               + (reader == Reader::Linked ? withAngleBracketNames(d.captured(2)) : d.captured(2));
        else
            connections << sentLine;
    }
    return connections;
}

QString differences(const QStringList& linked, const QStringList& native)
{
    QStringList onlyLinked = linked, onlyNative;
    for (const QString& n : native)
        if (!onlyLinked.removeOne(n))
            onlyNative << n;
    QString text;
    for (const QString& l : onlyLinked)
        text += QStringLiteral("linked: ") + l + QLatin1Char('\n');
    for (const QString& n : onlyNative)
        text += QStringLiteral("native: ") + n + QLatin1Char('\n');
    return text;
}

} // namespace schematictranscript
