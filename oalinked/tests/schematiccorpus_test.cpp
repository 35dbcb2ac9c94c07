// Every schematic and symbol view of the real corpus through the linked
// plug-in loaded as Korvane loads it (the kit stand-in reads the files with
// the native reader): schematics, netlists and components; and what the
// native plug-in sends for the same views compared.
#include "corpushome.h"
#include "layouttranscript.h"
#include "oaPlugInCore.h"
#include "oakitcontrol.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "shareddata.h"

#include <QHash>
#include <QRegularExpression>
#include <QPointer>

#include <gtest/gtest.h>

#include <functional>

using namespace oa;

namespace {

struct View {
    QString lib, cell, view, type;
};

QList<View> schematicViews(oaPlugInCore* core)
{
    QList<View> views;
    for (const QString& lib : core->getLibs())
        for (const QString& cell : core->getCellNames(lib))
            for (const QString& view : core->getViewNames(lib, cell)) {
                const QString type = core->getViewType(lib, cell, view);
                if (type == QLatin1String("schematic") || type == QLatin1String("schematicSymbol"))
                    views << View{lib, cell, view, type};
            }
    return views;
}

// What an operation sends, and what it prints on standard output.
struct Sent {
    QStringList sent;
    std::string printed;
};

Sent run(QObject* root, const std::function<void()>& operation)
{
    kvhost::SignalRecorder recorder;
    recorder.attach(root);
    testing::internal::CaptureStdout();
    operation();
    std::fflush(stdout);
    return Sent{recorder.transcript(), testing::internal::GetCapturedStdout()};
}

// The instances the kit holds for the view, as the reader walks them.
int instanceCount(const View& v)
{
    const oaNativeNS ns;
    oaDesign* design = oaDesign::open(oaScalarName(ns, v.lib.toUtf8().constData()), oaScalarName(ns, v.cell.toUtf8().constData()),
                                      oaScalarName(ns, v.view.toUtf8().constData()), 'r');
    if (!design)
        return -1;
    int count = 0;
    if (oaBlock* block = design->getTopBlock())
        count = int(block->getInsts(oacInstIterNotImplicit).getCount());
    design->close();
    return count;
}

// The lines of that signal, or beginning with that text when it holds a "(".
int countOf(const QStringList& sent, const char* signal)
{
    QString prefix = QString::fromLatin1(signal);
    if (!prefix.contains(QLatin1Char('(')))
        prefix += QLatin1Char('(');
    return int(std::count_if(sent.begin(), sent.end(), [&](const QString& line) { return line.startsWith(prefix); }));
}

// Node numbers of a netlist run from 1 without gaps; every device's
// terminals are on announced nodes.
void checkNetlist(const QStringList& sent, const std::string& where)
{
    static const QRegularExpression node(QStringLiteral("^netlistAddNode\\(\".*\", (\\d+), (true|false)\\)$"));
    static const QRegularExpression device(QStringLiteral("^netlistAddDevice\\(.*, \\[([\\d, ]*)\\], \\[.*\\], \\[.*\\]\\)$"));
    int nodes = 0;
    for (const QString& line : sent) {
        if (const QRegularExpressionMatch m = node.match(line); m.hasMatch()) {
            ASSERT_EQ(m.captured(1).toInt(), ++nodes) << where << ' ' << line.toStdString();
        } else if (const QRegularExpressionMatch d = device.match(line); d.hasMatch()) {
            for (const QString& number : d.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                ASSERT_TRUE(number.toInt() >= 1 && number.toInt() <= nodes) << where << ' ' << line.toStdString();
        } else {
            ADD_FAILURE() << where << " sends " << line.toStdString();
        }
    }
}

// ---------------------------------------------------------------------------
// The two plug-ins' schematic readings side by side. They agree on the
// placements (device, library, origin, transform, "devicename", vector
// range), the rectangles, wires and buses drawn; the rest differs as their
// readers do, and is compared with those differences taken out:
//
// | what | linked plug-in | native plug-in | compared |
// |---|---|---|---|
// | notes | "Symbol opened as schematic" for a symbol | none | not compared |
// | cell data | addCellNumData 1, 3, 4 and the pcell parameters | addCellData of the block's properties and parameters | not compared |
// | instance data | every property of the instance | "devicename" only | "devicename" |
// | connections | bus terminals of scalar instances, every terminal of vector instances; the kit names a terminal its instance header does not name, of a master it cannot read, by its position (T__n) | every terminal with a named net, named by its instance header or where the master is read | the linked ones of named terminals are sent natively too |
// | netlist nodes | external: a terminal's net or a global one; a bus net as one node | external: a terminal's net; each bit | names and numbers, in schematics without buses |
// | netlist devices | the master's cell, with its view unless "symbol"; a vector instance as a device per bit | the master's cell; a vector instance as one device | names, terminals and their nodes, in schematics without vector instances |
// | shape order | figures first, then texts and labels | one pass in shape order | as sorted lists |
// | texts | moved by alignment, turned by orientation (negative angles); other displays as setDataPointString or nothing | at their origin, positive quarter turns; every other display as a text without string | each string of a linked text is a native text's |
// | net labels | offset from alignment, labels holding ":" or "," left out | offset (0, 0) unless "labelOffset" | origin and string, of labels without ":" or "," |
// | dots, ellipses | by pin layer, net or wire layer: ground, wire dot or rectangle/circle | by layer: wire dot, ground or rectangle; ellipses always circles | wire dots and circles by their centres; grounds |
// | lines, paths | on a net: wire or bus by bits; paths off nets: outline polygon | on the wire layer or with "bus": wire or bus; otherwise polyline | wires and buses; polygons and polylines by the points they touch |
// | bus nets | a bus of a net of several bits, a bit's wire named in the kit's native name space (d[3]) | a wire named as the file names the net (d<7:0>, d<3>) | a native wire of several bits as a bus, the linked bit names with angle brackets |
// | arcs | centre, first and last point | every point | not compared |
// | pins | one port per pin rectangle with a terminal, global nets as global ports | every pin with a name of its own, all at the first pin rectangle | the names, where the native plug-in sends any |
// | name labels, net types | setDataPointString, netType | not sent | not compared |
// | colours without a "color" property | "deviceColor" | by layer: "instanceColor" on 236, "pinColor" on 229, ... | not compared |
struct Comparable {
    QStringList placements, rectangles, wires, connections, texts, labels, dots, grounds, figures, ports;
};

// The arguments of a recorded signal line: what lies between its outer
// parentheses.
QString argumentsOf(const QString& line)
{
    const qsizetype open = line.indexOf(QLatin1Char('('));
    return line.mid(open + 1, line.size() - open - 2);
}

QList<QPoint> pointsOf(const QString& text)
{
    static const QRegularExpression point(QStringLiteral("\\((-?\\d+),(-?\\d+)\\)"));
    QList<QPoint> points;
    for (const QRegularExpressionMatch& m : point.globalMatch(text))
        points << QPoint(m.captured(1).toInt(), m.captured(2).toInt());
    return points;
}

// A net name of several bits as Korvane writes it: a range of more than one
// bit (d<7:0>) or a bundle (a,b).
bool namesSeveralBits(const QString& name)
{
    static const QRegularExpression range(QStringLiteral("<(\\d+):(\\d+)"));
    const QRegularExpressionMatch m = range.match(name);
    return name.contains(QLatin1Char(',')) || (m.hasMatch() && m.captured(1) != m.captured(2));
}

QString pointText(const QPoint& p)
{
    return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
}

// The distinct points a figure touches, in order: a path's outline of no
// width and the path's centre line touch the same ones.
QString touchedPoints(const QString& line)
{
    QList<QPoint> points = pointsOf(line);
    std::sort(points.begin(), points.end(), [](const QPoint& a, const QPoint& b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    QStringList texts;
    for (const QPoint& p : points)
        texts << pointText(p);
    return texts.join(QLatin1Char(' '));
}

// The centre of a circle's box, halves rounded toward zero as a wire dot's.
QString circleCentre(const QString& line)
{
    const QList<QPoint> corners = pointsOf(line);
    return pointText(QPoint((corners[0].x() + corners[1].x()) / 2, (corners[0].y() + corners[1].y()) / 2));
}

// A wire or bus line with the bus differences taken out.
QString busWire(const QString& line, bool native)
{
    static const QRegularExpression wire(QStringLiteral("^addWire\\((\\[.*\\]), \"(.*)\"\\)$"));
    const QRegularExpressionMatch m = wire.match(line);
    if (!m.hasMatch())
        return line;
    if (native)
        return namesSeveralBits(m.captured(2)) ? QStringLiteral("addBus(%1)").arg(m.captured(1)) : line;
    return QStringLiteral("addWire(%1, \"%2\")").arg(m.captured(1), layouttranscript::withAngleBrackets(m.captured(2)));
}

Comparable comparable(const QStringList& sent, bool native)
{
    static const QRegularExpression textString(QStringLiteral("^addText\\(\\(-?\\d+,-?\\d+\\), \".*\", (\".*\"), -?\\d+, -?\\d+\\)$"));
    static const QRegularExpression label(QStringLiteral("^addWireLabel\\((\\(-?\\d+,-?\\d+\\)), (\".*\"), \\(-?\\d+,-?\\d+\\)\\)$"));
    static const QRegularExpression port(QStringLiteral("^addPort\\(\\(-?\\d+,-?\\d+\\), (\".*\")\\)$"));
    static const QRegularExpression kitTerminal(QStringLiteral("^setVectorPlacementConnection\\(\"T__\\d+\","));
    Comparable c;
    int placement = 0;
    for (const QString& line : sent) {
        if (line.startsWith(QLatin1String("addPlacement(")))
            ++placement;
        if (line.startsWith(QLatin1String("addPlacement(")) || line.startsWith(QLatin1String("upgradeToVectorPlacement("))
            || line.startsWith(QLatin1String("setDataString(\"devicename\",")))
            c.placements << line;
        else if (line.startsWith(QLatin1String("setVectorPlacementConnection(")) && !kitTerminal.match(line).hasMatch())
            c.connections << QStringLiteral("%1 %2").arg(placement).arg(line);
        else if (line.startsWith(QLatin1String("addRect(")))
            c.rectangles << line.left(line.lastIndexOf(QLatin1String(", \""))); // corners; colours differ
        else if (line.startsWith(QLatin1String("addWire(")) || line.startsWith(QLatin1String("addBus(")))
            c.wires << busWire(line, native);
        else if (line.startsWith(QLatin1String("addWireDot(")))
            c.dots << argumentsOf(line);
        else if (line.startsWith(QLatin1String("addCircle(")))
            c.dots << circleCentre(line);
        else if (line.startsWith(QLatin1String("addGround(")))
            c.grounds << argumentsOf(line);
        else if (line.startsWith(QLatin1String("addPolygon(")) || line.startsWith(QLatin1String("addPolyline(")))
            c.figures << touchedPoints(line.section(QLatin1Char(']'), 0, 0));
        else if (const QRegularExpressionMatch m = textString.match(line); m.hasMatch() && m.captured(1) != QLatin1String("\"\""))
            c.texts << m.captured(1);
        else if (const QRegularExpressionMatch m = label.match(line); m.hasMatch()
                 && !(native && (m.captured(2).contains(QLatin1Char(':')) || m.captured(2).contains(QLatin1Char(',')))))
            c.labels << m.captured(1) + QStringLiteral(", ") + m.captured(2);
        else if (const QRegularExpressionMatch m = port.match(line); m.hasMatch())
            c.ports << m.captured(1);
    }
    for (QStringList* list : {&c.rectangles, &c.wires, &c.connections, &c.texts, &c.labels, &c.dots, &c.grounds, &c.figures})
        list->sort();
    c.ports.sort();
    c.ports.removeDuplicates();
    return c;
}

// A netlist's node names and numbers, and each device's name, terminals and
// their nodes.
QStringList netlistConnections(const QStringList& sent)
{
    static const QRegularExpression node(QStringLiteral("^netlistAddNode\\((\".*\", \\d+), (true|false)\\)$"));
    static const QRegularExpression device(
        QStringLiteral("^netlistAddDevice\\((\".*\"), \".*\", (\\[.*\\], \\[[\\d, ]*\\]), \\[.*\\], \\[.*\\]\\)$"));
    QStringList connections;
    for (const QString& line : sent) {
        if (const QRegularExpressionMatch m = node.match(line); m.hasMatch())
            connections << m.captured(1);
        else if (const QRegularExpressionMatch d = device.match(line); d.hasMatch())
            connections << d.captured(1) + QStringLiteral(": ") + d.captured(2);
        else
            connections << line;
    }
    return connections;
}

class SchematicCorpus : public testing::Test {
protected:
    void SetUp() override
    {
        if (!kvtest::oaCorpusDir().isEmpty())
            home = std::make_unique<CorpusHome>(kvtest::oaCorpusDir());
    }

    void load(kvhost::PluginHandle& handle, const char* name)
    {
        QString error;
        ASSERT_TRUE(handle.load(QString::fromLatin1(name), &error)) << error.toStdString();
        handle.as<oaPlugInCore>()->init(false);
    }

    std::unique_ptr<CorpusHome> home;
};

} // namespace

TEST_F(SchematicCorpus, EverySchematicNetlistAndComponentOpens)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    kvhost::PluginHandle handle;
    load(handle, "oalinked");
    QPointer<QObject> root = handle.root();
    oaPlugInCore* linked = handle.as<oaPlugInCore>();

    const QList<View> views = schematicViews(linked);
    QHash<QString, int> totals;
    for (const View& v : views) {
        const std::string where = (v.lib + QLatin1Char('/') + v.cell + QLatin1Char('/') + v.view).toStdString();
        const Sent schematic = run(root, [&] { linked->openSchematic(v.lib, v.cell, v.view, QString()); });
        EXPECT_EQ(schematic.printed, "") << where;
        ASSERT_GE(schematic.sent.size(), 3) << where;
        EXPECT_EQ(schematic.sent.mid(0, 3),
                  (QStringList{QStringLiteral("addCellNumData(1, \"%1\")").arg(v.lib), QStringLiteral("addCellNumData(3, \"%1\")").arg(v.cell),
                               QStringLiteral("addCellNumData(4, \"%1\")").arg(v.view)}))
            << where;
        EXPECT_FALSE(schematic.sent.join(QLatin1Char('\n')).contains(QLatin1String("Aborted."))) << where;
        EXPECT_EQ(countOf(schematic.sent, "addPlacement"), instanceCount(v)) << where;
        EXPECT_EQ(countOf(schematic.sent, "setDataString(\"devicename\","), countOf(schematic.sent, "addPlacement")) << where;
        for (const char* signal : {"addPlacement", "setVectorPlacementConnection", "upgradeToVectorPlacement", "netType",
                                   "addWire", "addBus", "addWireDot", "addPort", "addWireLabel", "addText",
                                   "setDataPointString", "addRect", "addPolygon"})
            totals[QString::fromLatin1(signal)] += countOf(schematic.sent, signal);

        if (v.type == QLatin1String("schematic")) {
            const Sent netlist = run(root, [&] { linked->loadNetlist(v.lib, v.cell, v.view); });
            EXPECT_EQ(netlist.printed, "") << where;
            checkNetlist(netlist.sent, where);
            totals[QStringLiteral("nodes")] += countOf(netlist.sent, "netlistAddNode");
            totals[QStringLiteral("devices")] += countOf(netlist.sent, "netlistAddDevice");
        } else {
            const QString device = v.view == QLatin1String("symbol") ? v.cell : v.view + QLatin1Char('@') + v.cell;
            const Sent component = run(root, [&] { linked->loadComponent(device, v.lib); });
            EXPECT_EQ(component.printed, "") << where;
            EXPECT_GE(countOf(component.sent, "compOffset"), 1) << where << ": the symbol's drawing";
            EXPECT_EQ(component.sent.filter(QRegularExpression(QStringLiteral("^compData\\(.*, 9\\)$"))).size(), 1) << where;
            totals[QStringLiteral("compPort")] += countOf(component.sent, "compPort");
            totals[QStringLiteral("compData")] += countOf(component.sent, "compData");
            totals[QStringLiteral("compPolygon")] += countOf(component.sent, "compPolygon");
            totals[QStringLiteral("compText")] += countOf(component.sent, "compText");
        }
    }
    EXPECT_TRUE(oakit::openDesigns().empty()) << "every reading closes what it opened";
    EXPECT_GT(views.size(), 250);
    // What the corpus holds comes through: placements with their connections,
    // net types, wires, labels, nodes and devices, symbols with ports.
    for (const char* kind : {"addPlacement", "setVectorPlacementConnection", "upgradeToVectorPlacement", "netType",
                             "addWire", "addWireDot", "addPort", "setDataPointString", "nodes", "devices", "compPort", "compData",
                             "compPolygon", "compText"})
        EXPECT_GT(totals.value(QString::fromLatin1(kind)), 0) << kind;
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        std::printf("%-32s %d\n", qPrintable(it.key()), it.value());
    delete root.data();
}

TEST_F(SchematicCorpus, AgreesWithTheNativePluginButWhereTheirReadersDiffer)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    kvhost::PluginHandle linkedHandle, nativeHandle;
    load(linkedHandle, "oalinked");
    load(nativeHandle, "oadirect");
    QPointer<QObject> linkedRoot = linkedHandle.root(), nativeRoot = nativeHandle.root();
    oaPlugInCore* linked = linkedHandle.as<oaPlugInCore>();
    oaPlugInCore* native = nativeHandle.as<oaPlugInCore>();

    const QList<View> views = schematicViews(linked);
    ASSERT_FALSE(views.isEmpty());
    for (const View& v : views) {
        const std::string where = (v.lib + QLatin1Char('/') + v.cell + QLatin1Char('/') + v.view).toStdString();
        const Comparable a = comparable(run(linkedRoot, [&] { linked->openSchematic(v.lib, v.cell, v.view, QString()); }).sent, false);
        const Comparable b = comparable(run(nativeRoot, [&] { native->openSchematic(v.lib, v.cell, v.view, QString()); }).sent, true);
        const auto same = [&](const QStringList& x, const QStringList& y, const char* what) {
            EXPECT_EQ(x.join(QLatin1Char('\n')).toStdString(), y.join(QLatin1Char('\n')).toStdString()) << where << ": " << what;
        };
        same(a.placements, b.placements, "placements");
        same(a.rectangles, b.rectangles, "rectangles");
        same(a.wires, b.wires, "wires and buses");
        // Every text the linked plug-in sends is a text of the native one,
        // which sends the displays' strings too.
        QStringList nativeTexts = b.texts;
        for (const QString& text : a.texts)
            EXPECT_TRUE(nativeTexts.removeOne(text)) << where << ": text " << text.toStdString();
        same(a.labels, b.labels, "net labels");
        same(a.dots, b.dots, "wire dots and circles");
        same(a.grounds, b.grounds, "grounds");
        same(a.figures, b.figures, "polygons and polylines");
        if (!b.ports.isEmpty())
            same(a.ports, b.ports, "port names");
        // The native plug-in sends every connection, the linked one those of
        // bus terminals and vector instances.
        for (const QString& connection : a.connections)
            EXPECT_TRUE(b.connections.contains(connection)) << where << ": " << connection.toStdString();
        const bool vectors = std::any_of(b.placements.begin(), b.placements.end(),
            [](const QString& line) { return line.startsWith(QLatin1String("upgradeToVectorPlacement(")); });
        const bool buses = std::any_of(b.wires.begin(), b.wires.end(),
            [](const QString& line) { return line.startsWith(QLatin1String("addBus(")); });
        if (v.type == QLatin1String("schematic") && !vectors && !buses)
            same(netlistConnections(run(linkedRoot, [&] { linked->loadNetlist(v.lib, v.cell, v.view); }).sent),
                netlistConnections(run(nativeRoot, [&] { native->loadNetlist(v.lib, v.cell, v.view); }).sent),
                "netlist connections");
    }
    delete linkedRoot.data();
    delete nativeRoot.data();
}
