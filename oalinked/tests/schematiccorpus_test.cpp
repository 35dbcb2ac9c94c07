// Every schematic and symbol view of the real corpus through the linked
// plug-in loaded as Korvane loads it (the kit stand-in reads the files with
// the native reader): schematics, netlists and components; and, where the
// native plug-in reads schematics too, what the two send compared.
#include "corpushome.h"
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
// range) and on the rectangles drawn; the rest differs as their readers do:
//
// | what | linked plug-in | native plug-in |
// |---|---|---|
// | cell data | addCellNumData 1, 3, 4 and the pcell parameters | addCellData of the block's properties and parameters |
// | instance data | every property of the instance | "devicename" only |
// | connections | bus terminals of scalar instances, every terminal of vector instances, names in angle brackets | every terminal with a named net |
// | shape order | figures first, then texts and labels | one pass in shape order |
// | texts | moved by alignment, turned by orientation (negative angles) | at their origin, positive quarter turns |
// | net labels | offset from alignment, labels of several nets left out | offset (0, 0) unless "labelOffset" |
// | dots, ellipses | by pin layer, net or wire layer: ground, wire dot or rectangle/circle | by layer: wire dot, ground or rectangle; ellipses always circles |
// | lines, paths | on a net: wire or bus by bits; paths off nets: outline polygon | on the wire layer or with "bus": wire or bus; otherwise polyline |
// | arcs | centre, first and last point | every point |
// | pins | one port per pin rectangle with a terminal, global nets as global ports | every named pin at the first pin rectangle |
// | name labels, net types | setDataPointString, netType | not sent |
// | colours without a "color" property | "deviceColor" | by layer: "instanceColor" on 236, "pinColor" on 229, ... |
struct Comparable {
    QStringList placements;
    QStringList rectangles;
};

Comparable comparable(const QStringList& sent)
{
    Comparable c;
    for (const QString& line : sent) {
        if (line.startsWith(QLatin1String("addPlacement(")) || line.startsWith(QLatin1String("upgradeToVectorPlacement("))
            || line.startsWith(QLatin1String("setDataString(\"devicename\",")))
            c.placements << line;
        else if (line.startsWith(QLatin1String("addRect(")))
            c.rectangles << line.left(line.lastIndexOf(QLatin1String(", \""))); // corners; colours differ
    }
    c.rectangles.sort();
    return c;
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
    const View& first = views.first();
    if (run(nativeRoot, [&] { native->openSchematic(first.lib, first.cell, first.view, QString()); }).sent.isEmpty())
        GTEST_SKIP() << "the native plug-in does not read schematics yet";
    for (const View& v : views) {
        const std::string where = (v.lib + QLatin1Char('/') + v.cell + QLatin1Char('/') + v.view).toStdString();
        const Comparable a = comparable(run(linkedRoot, [&] { linked->openSchematic(v.lib, v.cell, v.view, QString()); }).sent);
        const Comparable b = comparable(run(nativeRoot, [&] { native->openSchematic(v.lib, v.cell, v.view, QString()); }).sent);
        EXPECT_EQ(a.placements, b.placements) << where;
        EXPECT_EQ(a.rectangles, b.rectangles) << where;
    }
    delete linkedRoot.data();
    delete nativeRoot.data();
}
