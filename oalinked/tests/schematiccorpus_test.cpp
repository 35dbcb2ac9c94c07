// Every schematic and symbol view of the real corpus through the linked
// plug-in loaded as Korvane loads it (the kit stand-in reads the files with
// the native reader): schematics, netlists and components; and what the
// native plug-in sends for the same views, and for a schematic saved through
// it, compared but for the differences their readers are meant to make.
#include "corpushome.h"
#include "layouttranscript.h"
#include "oaPlugInCore.h"
#include "oakitcontrol.h"
#include "pluginhandle.h"
#include "schematictranscript.h"
#include "signalrecorder.h"

#include "shareddata.h"

#include <QHash>
#include <QRegularExpression>
#include <QPointer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace oa;
using schematictranscript::Reader;
using schematictranscript::arcEnds;
using schematictranscript::comparable;
using schematictranscript::netlistConnections;
using schematictranscript::ownColours;

namespace {

// Sends schematic and symbol views through the plug-ins and checks the signals that come back.
// schematicViews lists the views, run records what one operation sends and prints, and the other
// helpers count, check or compare those lines. One test uses the linked plug-in alone; the other
// two load both and give each view to expectSameReading, which adds to a Compared tally so that a
// test can tell that something was really compared. The library home is set up before a plug-in is
// loaded, in SetUp or, for the saved schematic, in the test itself.
struct View {
    QString lib, cell, view, type;
};

// Goes through every library, cell and view the plug-in reports and keeps the two types wanted
// here. The type is stored with the names because it later decides whether a view is read as a
// netlist or as a component.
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

// The recorder lives only for this call, so each transcript holds the signals of one operation and
// nothing from the one before.
Sent run(QObject* root, const std::function<void()>& operation)
{
    kvhost::SignalRecorder recorder;
    recorder.attach(root);
    testing::internal::CaptureStdout();
    operation();
    // Text written through C stdio may still be in the buffer; it has to reach the captured stream
    // before that is read.
    std::fflush(stdout);
    return Sent{recorder.transcript(), testing::internal::GetCapturedStdout()};
}

// The instances the kit holds for the view, as the reader walks them.
int instanceCount(const View& v)
{
    const oaNativeNS ns;
    oaDesign* design = oaDesign::open(oaScalarName(ns, v.lib.toUtf8().constData()), oaScalarName(ns, v.cell.toUtf8().constData()),
                                      oaScalarName(ns, v.view.toUtf8().constData()), 'r');
    // -1 can never equal a number of signals, so a view that does not open here fails the caller's
    // comparison instead of passing as empty.
    if (!design)
        return -1;
    int count = 0;
    // A view without a top block counts as 0. The count is taken before close(), as the block
    // belongs to the design.
    if (oaBlock* block = design->getTopBlock())
        count = int(block->getInsts(oacInstIterNotImplicit).getCount());
    // The first test ends by checking that no design is open, so this helper must not leave one
    // behind.
    design->close();
    return count;
}

// The lines of that signal, or beginning with that text when it holds a "(".
int countOf(const QStringList& sent, const char* signal)
{
    // The added "(" keeps a name from matching longer ones: "addWire" must not count "addWireDot("
    // or "addWireLabel(". A text with its own "(" is used as it is, so
    // `setDataString("devicename",` counts that key alone.
    QString prefix = QString::fromLatin1(signal);
    if (!prefix.contains(QLatin1Char('(')))
        prefix += QLatin1Char('(');
    return int(std::count_if(sent.begin(), sent.end(), [&](const QString& line) { return line.startsWith(prefix); }));
}

// Node numbers of a netlist run from 1 without gaps; every device's
// terminals are on announced nodes.
void checkNetlist(const QStringList& sent, const std::string& where)
{
    // Both patterns are anchored at each end, so a line of another shape matches neither and ends
    // in the failure branch below.
    static const QRegularExpression node(QStringLiteral("^netlistAddNode\\(\".*\", (\\d+), (true|false)\\)$"));
    // The captured list may hold only digits, commas and spaces, which picks out the node numbers,
    // as in "[1, 2, 5]"; the two lists after it are not captured.
    static const QRegularExpression device(QStringLiteral("^netlistAddDevice\\(.*, \\[([\\d, ]*)\\], \\[.*\\], \\[.*\\]\\)$"));
    int nodes = 0;
    for (const QString& line : sent) {
        if (const QRegularExpressionMatch m = node.match(line); m.hasMatch()) {
            // The counter goes up with each node line and must equal its number: 1, 2, 4 fails at
            // 4, where 3 is due. A failed ASSERT leaves this helper, not the test that called it.
            ASSERT_EQ(m.captured(1).toInt(), ++nodes) << where << ' ' << line.toStdString();
        } else if (const QRegularExpressionMatch d = device.match(line); d.hasMatch()) {
            // Numbers are held against the nodes seen so far, so a device sent ahead of one of its
            // nodes fails too. An empty list gives no parts and passes.
            for (const QString& number : d.captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts))
                ASSERT_TRUE(number.toInt() >= 1 && number.toInt() <= nodes) << where << ' ' << line.toStdString();
        } else {
            ADD_FAILURE() << where << " sends " << line.toStdString();
        }
    }
}

class SchematicCorpus : public testing::Test {
protected:
    void SetUp() override
    {
        // Without a corpus home stays null. The tests that need one begin with
        // KV_REQUIRE_OA_CORPUS; the one that saves its own schematic makes a home for itself.
        if (!kvtest::oaCorpusDir().isEmpty())
            home = std::make_unique<CorpusHome>(kvtest::oaCorpusDir());
    }

    // Loads a plug-in by name and initialises it, so that the tests can go straight on to use its
    // interface.
    void load(kvhost::PluginHandle& handle, const char* name)
    {
        QString error;
        ASSERT_TRUE(handle.load(QString::fromLatin1(name), &error)) << error.toStdString();
        handle.as<oaPlugInCore>()->init(false);
    }

    // Both plug-ins side by side; their roots go when the test ends.
    void loadBoth()
    {
        load(linkedHandle, "oalinked");
        load(nativeHandle, "oadirect");
        linkedRoot = linkedHandle.root();
        nativeRoot = nativeHandle.root();
        linked = linkedHandle.as<oaPlugInCore>();
        native = nativeHandle.as<oaPlugInCore>();
    }

    // In a test that loads into a handle of its own both pointers are null and nothing is deleted
    // here.
    void TearDown() override
    {
        delete linkedRoot.data();
        delete nativeRoot.data();
    }

    // Members are destroyed in reverse order, so the home, declared first, is still there while
    // the two handles are destroyed.
    std::unique_ptr<CorpusHome> home;
    kvhost::PluginHandle linkedHandle, nativeHandle;
    QPointer<QObject> linkedRoot, nativeRoot;
    oaPlugInCore* linked = nullptr;
    oaPlugInCore* native = nullptr;
};

// What the parity tests went through.
struct Compared {
    // Counts only what was compared. Without them a comparison of empty lists would look like
    // agreement.
    int items = 0, colours = 0, arcs = 0, netlists = 0;
};

// The two plug-ins' readings of one view, whole but for the differences
// their readers are meant to make (listed in schematictranscript.cpp).
void expectSameReading(QObject* linkedRoot, oaPlugInCore* linked, QObject* nativeRoot, oaPlugInCore* native, const View& v,
                       const QString& path, Compared& compared)
{
    const std::string where = (v.lib + QLatin1Char('/') + v.cell + QLatin1Char('/') + v.view).toStdString();
    // Each plug-in reads the view in a run of its own, so the two transcripts do not mix. An empty
    // path is passed for corpus views, the library's directory for the saved ones.
    const QStringList a = run(linkedRoot, [&] { linked->openSchematic(v.lib, v.cell, v.view, path); }).sent;
    const QStringList b = run(nativeRoot, [&] { native->openSchematic(v.lib, v.cell, v.view, path); }).sent;
    const QStringList nativeItems = comparable(b, Reader::Native);
    // differences() gives an empty text when the lists agree; otherwise the failure message shows
    // where they part.
    EXPECT_EQ(schematictranscript::differences(comparable(a, Reader::Linked), nativeItems).toStdString(), "") << where;
    compared.items += int(nativeItems.size());
    // A colour the linked plug-in takes from a shape's "color" is the native
    // one's too.
    QStringList nativeColours = ownColours(b, Reader::Native);
    // The check goes one way: each colour of the linked reading uses up one equal entry of the
    // native list, so a colour found twice needs two there. Native entries left over are no
    // failure.
    for (const QString& colour : ownColours(a, Reader::Linked)) {
        EXPECT_TRUE(nativeColours.removeOne(colour)) << where << ": " << colour.toStdString();
        ++compared.colours;
    }
    QList<QPolygon> nativeArcs = arcEnds(b, Reader::Native);
    for (const QPolygon& arc : arcEnds(a, Reader::Linked)) {
        // Arcs match when they have as many points, in the same order, and no coordinate differs
        // by more than 1: (10,0) matches (11,-1) but not (12,0).
        const auto near = [&](const QPolygon& other) {
            return other.size() == arc.size()
                   && std::equal(arc.begin(), arc.end(), other.begin(), [](const QPoint& p, const QPoint& q) {
                          return std::abs(p.x() - q.x()) <= 1 && std::abs(p.y() - q.y()) <= 1;
                      });
        };
        // A matched arc is taken out of the list, so one native arc cannot stand for two linked
        // ones.
        const auto match = std::find_if(nativeArcs.begin(), nativeArcs.end(), near);
        EXPECT_NE(match, nativeArcs.end()) << where << ": an arc the native plug-in does not send";
        if (match != nativeArcs.end())
            nativeArcs.erase(match);
        ++compared.arcs;
    }
    // Netlists differ in buses (a node per bit, a device per bit of a vector
    // instance, in the linked one): compared where there are none.
    const bool buses = std::any_of(nativeItems.begin(), nativeItems.end(), [](const QString& item) {
        return item.startsWith(QLatin1String("addBus(")) || item.contains(QLatin1String("upgradeToVectorPlacement("));
    });
    // Symbols have no netlist to compare, so only the schematic type gets here.
    if (v.type == QLatin1String("schematic") && !buses) {
        EXPECT_EQ(schematictranscript::differences(
                      netlistConnections(run(linkedRoot, [&] { linked->loadNetlist(v.lib, v.cell, v.view); }).sent, Reader::Linked),
                      netlistConnections(run(nativeRoot, [&] { native->loadNetlist(v.lib, v.cell, v.view); }).sent, Reader::Native))
                      .toStdString(),
                  "")
            << where << ": netlist";
        ++compared.netlists;
    }
}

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
        // The plug-in reports trouble on standard output as well as through signals, so a reading
        // that went well prints nothing.
        EXPECT_EQ(schematic.printed, "") << where;
        ASSERT_GE(schematic.sent.size(), 3) << where;
        // The library, cell and view names come first, under the numbers 1, 3 and 4, ahead of any
        // content.
        EXPECT_EQ(schematic.sent.mid(0, 3),
                  (QStringList{QStringLiteral("addCellNumData(1, \"%1\")").arg(v.lib), QStringLiteral("addCellNumData(3, \"%1\")").arg(v.cell),
                               QStringLiteral("addCellNumData(4, \"%1\")").arg(v.view)}))
            << where;
        EXPECT_FALSE(schematic.sent.join(QLatin1Char('\n')).contains(QLatin1String("Aborted."))) << where;
        // Each instance gives one placement, and by the next check each placement gets one device
        // name. A vector instance counts once on both sides, as implicit instances are left out.
        EXPECT_EQ(countOf(schematic.sent, "addPlacement"), instanceCount(v)) << where;
        EXPECT_EQ(countOf(schematic.sent, "setDataString(\"devicename\","), countOf(schematic.sent, "addPlacement")) << where;
        // These are only added up here. The end of the test requires most kinds to occur
        // somewhere; addBus, addText, addRect and addPolygon are printed but may be 0.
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
            // A view named "symbol" is addressed by its cell alone, any other by view and cell:
            // "nmos" for the first, "sym2@nmos" for a view "sym2".
            const QString device = v.view == QLatin1String("symbol") ? v.cell : v.view + QLatin1Char('@') + v.cell;
            const Sent component = run(root, [&] { linked->loadComponent(device, v.lib); });
            EXPECT_EQ(component.printed, "") << where;
            EXPECT_GE(countOf(component.sent, "compOffset"), 1) << where << ": the symbol's drawing";
            // Exactly one compData line may end in 9; none or a second one is a failure.
            EXPECT_EQ(component.sent.filter(QRegularExpression(QStringLiteral("^compData\\(.*, 9\\)$"))).size(), 1) << where;
            totals[QStringLiteral("compPort")] += countOf(component.sent, "compPort");
            totals[QStringLiteral("compData")] += countOf(component.sent, "compData");
            totals[QStringLiteral("compPolygon")] += countOf(component.sent, "compPolygon");
            totals[QStringLiteral("compText")] += countOf(component.sent, "compText");
        }
    }
    EXPECT_TRUE(oakit::openDesigns().empty()) << "every reading closes what it opened";
    // Guards against a listing that comes back short, since the loop above would then pass with
    // little or nothing checked.
    EXPECT_GT(views.size(), 250);
    // What the corpus holds comes through: placements with their connections,
    // net types, wires, labels, nodes and devices, symbols with ports.
    for (const char* kind : {"addPlacement", "setVectorPlacementConnection", "upgradeToVectorPlacement", "netType",
                             "addWire", "addWireDot", "addPort", "setDataPointString", "nodes", "devices", "compPort", "compData",
                             "compPolygon", "compText"})
        EXPECT_GT(totals.value(QString::fromLatin1(kind)), 0) << kind;
    for (auto it = totals.constBegin(); it != totals.constEnd(); ++it)
        std::printf("%-32s %d\n", qPrintable(it.key()), it.value());
    // This root came from a local handle, so TearDown does not know of it.
    delete root.data();
}

TEST_F(SchematicCorpus, AgreesWithTheNativePluginButWhereTheirReadersDiffer)
{
    KV_REQUIRE_OA_CORPUS(corpus);
    loadBoth();

    const QList<View> views = schematicViews(linked);
    // With no views the loop would compare nothing, so an empty list stops the test here.
    ASSERT_FALSE(views.isEmpty());
    Compared compared;
    for (const View& v : views)
        expectSameReading(linkedRoot, linked, nativeRoot, native, v, QString(), compared);
    std::printf("compared %d items, %d own colours and %d arcs in %d views, %d netlists\n", compared.items, compared.colours,
                compared.arcs, int(views.size()), compared.netlists);
    // Colours and arcs are only printed, since whether they occur depends on the corpus; items and
    // netlists must occur.
    EXPECT_GT(compared.items, 0);
    EXPECT_GT(compared.netlists, 0);
}

// What Korvane saved through the native plug-in, with colours of its own and
// a port per pin, reads the same through both.
TEST_F(SchematicCorpus, AgreesOnASchematicKorvaneSavedThroughTheNativePlugin)
{
    QTemporaryDir libs;
    // The old home has to be gone before the new one is made; the assignment alone would construct
    // the new one first and destroy the old one after it.
    home.reset();
    home = std::make_unique<CorpusHome>(libs.path()); // a home of no libraries yet
    loadBoth();

    const QString lib = QStringLiteral("work"), dir = libs.filePath(QStringLiteral("work"));
    ASSERT_TRUE(native->checkLib(lib, dir, true));
    // The save calls work on the view opened last, until saveClose. The symbol is finished first,
    // because the schematic places it.
    native->saveSymbol(lib, QStringLiteral("inv"), QStringLiteral("symbol"));
    native->savePort(QStringLiteral("A"), QPoint(0, 10), QStringLiteral("digitalIn"));
    native->savePort(QStringLiteral("Y"), QPoint(40, 10), QStringLiteral("digitalOut"));
    native->savePolygon(QPolygon({QPoint(5, 0), QPoint(5, 20), QPoint(35, 10)}), QStringLiteral("#ff0000"));
    native->saveClose();
    native->saveSchematic(lib, QStringLiteral("top"), QStringLiteral("schematic"));
    // The first argument numbers the net; connections, wires, dots, labels, ports and the ground
    // below refer to nets 1, 2 and 3 by it.
    native->saveNet(1, QStringLiteral("in"), 1);
    native->saveNet(2, QStringLiteral("out"), 1);
    native->saveNet(3, QStringLiteral("mid"), 0);
    native->savePlacement(lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I1"), QPoint(100, 0), QStringLiteral("R90"));
    // No instance is named here: a connection belongs to the placement saved just before it.
    native->savePlacementConnection(1, QStringLiteral("A"));
    native->savePlacementConnection(3, QStringLiteral("Y"));
    native->saveWire(QPolygon({QPoint(0, 0), QPoint(100, 0)}), 1);
    native->saveWire(QPolygon({QPoint(100, 0), QPoint(100, 50)}), 3);
    native->saveWireDot(QPoint(100, 0), 1);
    native->saveWireLabel(QStringLiteral("mid"), QPoint(100, 25), QPoint(0, -15), 3, 10);
    native->savePort(1, QPoint(0, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
    native->savePort(2, QPoint(300, 0), false, QStringLiteral("digitalOut"), QString());
    native->saveGround(3, QPoint(50, -50));
    // The rectangle, circle, polyline and text carry colours of their own, while the wires above
    // take none.
    native->saveRect(0, 0, 10, 5, QStringLiteral("#123456"));
    native->saveCircle(0, 0, 20, 10, QStringLiteral("red"));
    native->savePolyline(QPolygon({QPoint(1, 1), QPoint(5, 5), QPoint(9, 1)}), QStringLiteral("red"));
    native->saveText(QStringLiteral("note"), QPoint(10, 10), QStringLiteral("blue"), 0, 8);
    native->saveClose();

    Compared compared;
    // The type is written out by hand as the views are not listed: it sends "top" through the
    // netlist comparison and keeps "inv" out of it.
    for (const View& v : {View{lib, QStringLiteral("top"), QStringLiteral("schematic"), QStringLiteral("schematic")},
                          View{lib, QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("schematicSymbol")}})
        expectSameReading(linkedRoot, linked, nativeRoot, native, v, dir, compared);
    // Four come from "top", the rectangle, circle, polyline and text, and one from the polygon of
    // "inv".
    EXPECT_EQ(compared.colours, 5) << "every figure and text with its own colour";
    // Only "top" is a schematic, and without buses its netlist is compared.
    EXPECT_EQ(compared.netlists, 1);
}
