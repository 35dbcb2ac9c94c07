// Schematics and symbols saved through Korvane's save calls and opened again,
// on the root object with its signals recorded. The transcripts of the
// protocol's points are golden files under golden/schematic, one block per
// case.
#include "oanativepluginmain.h"

#include "layouttest.h"
#include "oacomponentreader.h"
#include "oanetlistreader.h"
#include "oadatabase.h"
#include "oaschematicreader.h"
#include "recordingsink.h"
#include "oawritedatabase.h"

#include "goldentext.h"
#include "signalrecorder.h"
#include "testdirs.h"

#include <QDir>
#include <QFile>
#include <QPolygon>

#include <gtest/gtest.h>

namespace {

// The points are taken as given and the outline isn't closed here. For the symbol's triangle, the
// component test expects the first point again at the end, so the closing happens between save and
// load.
QPolygon poly(std::initializer_list<QPoint> points)
{
    return QPolygon(QList<QPoint>(points));
}

// Joins without a trailing newline, so an empty list gives "". The tests rely on this: comparing
// with "" checks that no signal at all was sent, and a failure prints the signals that were.
std::string lines(const QStringList& sent)
{
    return sent.join(QLatin1Char('\n')).toStdString();
}

QString golden(const char* name)
{
    return QStringLiteral("oadirect/tests/golden/schematic/%1.txt").arg(QLatin1String(name));
}

// A library "work" in a temporary home, and the plug-in object on it.
class SchematicTest : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so the tests can take the library
    // "work" at libDir as given. The recorder is attached after checkLib, so nothing that call
    // sends turns up in a test's first transcript.
    void SetUp() override
    {
        libDir = scope.path(QStringLiteral("libs/work"));
        ASSERT_TRUE(plugin.checkLib(QStringLiteral("work"), libDir, true));
        recorder.attach(&plugin);
    }

    // What was sent since the last call.
    QStringList sent()
    {
        // The list is copied before the recorder is cleared. Each signal is therefore handed out
        // once, and a test that skips a call to sent() finds the older signals mixed into its next
        // one.
        const QStringList all = recorder.transcript();
        recorder.clear();
        return all;
    }

    // One block of a golden file: what was sent since the last call, the
    // temporary tree's path written <dir>.
    QString block(const char* name)
    {
        // A case that sent nothing still leaves its heading, so silence is visible in the golden
        // file too. Reading the signals goes through sent() and so empties the recorder for the
        // next block.
        QString text = QStringLiteral("== %1\n").arg(QLatin1String(name));
        for (const QString& line : sent())
            text += line + QLatin1Char('\n');
        // The temporary directory isn't a fixed path, so it has to be replaced before the text can
        // be compared with a golden file. cleanPath brings the path of "." into its plain form,
        // without which the replacement might not match the paths in the messages.
        return text.replace(QDir::cleanPath(scope.path(QStringLiteral("."))), QStringLiteral("<dir>"));
    }

    // A symbol "inv" with pins A (input) and Y (output) and a drawing.
    void saveInverterSymbol()
    {
        // saveSymbol begins the view and saveClose ends it; the calls between carry no cell name
        // and belong to the view begun last. A is saved before Y, and
        // VectorBitsCountPerNameUntilTheNextOpen depends on that order when it expects A as
        // terminal 0.
        plugin.saveSymbol(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"));
        plugin.savePort(QStringLiteral("A"), QPoint(0, 10), QStringLiteral("digitalIn"));
        plugin.savePort(QStringLiteral("Y"), QPoint(40, 10), QStringLiteral("digitalOut"));
        plugin.savePolygon(poly({{5, 0}, {5, 20}, {35, 10}}), QString());
        plugin.savePolyline(poly({{0, 10}, {5, 10}}), QString());
        // The label is stored as an expression. When the cell is loaded as a component it arrives
        // as $devicename, at the same point (5,25).
        plugin.saveEvalText(QStringLiteral("[@instanceName]"), QPoint(5, 25), {});
        plugin.saveClose();
    }

    // A schematic "top" of every kind of figure, net, port and placement.
    void saveTopSchematic()
    {
        // The symbol comes first so that the placements of inv below refer to a view that is
        // already on disk.
        saveInverterSymbol();
        plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
        // The first argument is the number by which later wires, dots, labels, ports and
        // connections refer to the net. Vector connections and buses use the net's name instead,
        // as with d<0:3>.
        plugin.saveNet(1, QStringLiteral("in"), 1);
        plugin.saveNet(2, QStringLiteral("out"), 2);
        plugin.saveNet(3, QStringLiteral("mid"), 0);
        plugin.saveNet(4, QStringLiteral("d<0:3>"), 0);
        plugin.savePlacement(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I1"),
                             QPoint(100, 0), QStringLiteral("R90"));
        // Neither the property nor the two connections after it name an instance. The order of the
        // calls alone ties them to I1, so they must stay directly behind its placement.
        plugin.saveStringProp(QStringLiteral("w"), QStringLiteral("2u"));
        plugin.savePlacementConnection(1, QStringLiteral("A"));
        plugin.savePlacementConnection(3, QStringLiteral("Y"));
        // The last two arguments are the vector's bounds, 0 and 3, which match the four bits of
        // the net d<0:3> connected to pin A.
        plugin.saveVectorPlacement(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I2"),
                                   QPoint(200, 0), QStringLiteral("M"), 0, 3);
        plugin.saveVectorPlacementConnection(QStringLiteral("A"), QStringLiteral("d<0:3>"));
        // inv has pins A and Y but no Z, so this connection names a pin the placed symbol doesn't
        // have. The test still expects the save to go through without a report.
        plugin.saveVectorPlacementConnection(QStringLiteral("Z"), QStringLiteral("out"));
        // The fixture sets up no library "parts", so this placement refers to a cell that can't be
        // looked up there.
        plugin.savePlacement(QStringLiteral("parts"), QStringLiteral("res"), QStringLiteral("KorvaneComponent"), QStringLiteral("R1"),
                             QPoint(0, 100), QString());
        plugin.saveWire(poly({{0, 0}, {100, 0}}), 1);
        plugin.saveWire(poly({{100, 0}, {100, 50}}), 3);
        // No saveNet call gave out the number 77: this is the case of a wire whose net is unknown.
        // The second bus below is the matching case for names, with an empty one.
        plugin.saveWire(poly({{300, 0}, {320, 0}}), 77);
        plugin.saveBus(poly({{200, 0}, {200, 40}}), QStringLiteral("d<0:3>"));
        plugin.saveBus(poly({{210, 0}, {210, 40}}), QString());
        plugin.saveWireDot(QPoint(100, 0), 1);
        plugin.saveWireLabel(QStringLiteral("mid"), QPoint(100, 25), QPoint(0, -15), 3, 10);
        plugin.savePort(1, QPoint(0, 0), false, QStringLiteral("digitalIn"), QStringLiteral("pinLeftIn"));
        plugin.savePort(2, QPoint(300, 0), false, QStringLiteral("digitalOut"), QString());
        plugin.saveGround(3, QPoint(50, -50));
        plugin.saveRect(0, 0, 10, 5, QStringLiteral("#123456"));
        plugin.saveCircle(0, 0, 20, 10, QString());
        plugin.savePolyline(poly({{1, 1}, {5, 5}, {9, 1}}), QStringLiteral("red"));
        plugin.savePolygon(poly({{0, 0}, {9, 0}, {9, 9}}), QString());
        plugin.saveText(QStringLiteral("note"), QPoint(10, 10), QStringLiteral("red"), 90, 8);
        plugin.saveText(QStringLiteral("plain"), QPoint(20, 10), QString(), 0, 0);
        plugin.saveClose();
    }

    // Members are destroyed in reverse order, so the recorder goes before the plug-in it is
    // attached to, and the temporary home goes last, after everything that works in it.
    ScopedHome scope;
    oaNativePlugInMain plugin;
    kvhost::SignalRecorder recorder;
    QString libDir;
};

} // namespace

TEST_F(SchematicTest, ASavedSchematicAndSymbolOpenToWhatWasSaved)
{
    saveTopSchematic();
    // A failed save would show up as signals, so an empty transcript stands for success. Reading
    // it also empties the recorder before the first block.
    ASSERT_EQ(lines(sent()), "") << "both saves went through";
    EXPECT_TRUE(QFile::exists(libDir + QStringLiteral("/top/schematic/schematic.oa")));
    EXPECT_TRUE(QFile::exists(libDir + QStringLiteral("/inv/symbol/symbol.oa")));

    plugin.openSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    QString text = block("the schematic: placements with their connections, then figures in the order saved");
    // Each pin comes at the centre of its own figure.
    plugin.openSchematic(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QString());
    // The symbol is opened through openSchematic on purpose: the call takes the view's name, and
    // the figures of a symbol view have to come through it as well.
    text += block("the symbol opened as a schematic");
    plugin.loadNetlist(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
    text += block("the schematic's netlist: nodes from 1, late nodes for nets of no terminal");
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("saved")));
}

TEST_F(SchematicTest, VectorBitsCountPerNameUntilTheNextOpen)
{
    saveInverterSymbol();
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("bits"), QStringLiteral("schematic"));
    // The three calls differ in position and net, n0 to n2, but share the instance name I7. That
    // repeated name is what makes them bits 0, 1 and 2 of one vector. Two ports are passed with
    // one net, so Y has no net to go with.
    for (int i = 0; i < 3; ++i)
        plugin.saveCellrefMultiplier(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QPoint(10 * i, 0),
                                     QString(), QStringLiteral("I7"), {}, {}, {QStringLiteral("A"), QStringLiteral("Y")},
                                     {QStringLiteral("n%1").arg(i)});
    plugin.saveClose();
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("again"), QStringLiteral("schematic"));
    // The name I7 is used again in a second schematic. If the count ran on from the first one,
    // this instance would get bit 3 instead of 0.
    plugin.saveCellrefMultiplier(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QPoint(), QString(),
                                 QStringLiteral("I7"), {}, {}, {}, {});
    plugin.saveClose();
    ASSERT_EQ(lines(sent()), "");

    oa::OaDatabase bits, again;
    // The file is read with OaDatabase rather than opened through the plug-in, because the test is
    // about the stored bit and terminal numbers, not about the signals. The asserted sizes guard
    // the indexing that follows.
    ASSERT_TRUE(bits.load(libDir + QStringLiteral("/bits/schematic/schematic.oa")));
    ASSERT_EQ(bits.instances().size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bits.instances()[i].vectorBit(), i);
    // Three instances with two ports each would give 6 connections if Y were stored too. With one
    // net per call there are 3.
    ASSERT_EQ(bits.instTerms().size(), 3) << "one connection per port that has a net";
    EXPECT_EQ(bits.instTerms()[0].term, 0u) << "A is the symbol's first terminal";
    ASSERT_TRUE(again.load(libDir + QStringLiteral("/again/schematic/schematic.oa")));
    ASSERT_EQ(again.instances().size(), 1);
    EXPECT_EQ(again.instances()[0].vectorBit(), 0) << "a new save counts from 0";
}

// Reads and saves that fail reach Korvane as the pair "Aborted." and the
// reason; a failed save leaves the file on disk as it was and writes nothing
// outside the library.
TEST_F(SchematicTest, FailuresAreReportedAsAbortPairs)
{
    writeTextFile(libDir + QStringLiteral("/broken/schematic/sch.oa"), QStringLiteral("not a design"));
    const struct {
        const char *name, *lib, *cell;
    } reads[] = {
        {"open: a library that is none", "nolib", "top"},
        {"open: a view without file", "work", "none"},
        {"open: a file that is no design", "work", "broken"},
    };
    QString text;
    // Each case opens the view "schematic" and collects its signals at once, so a report can't
    // slip into the next case's block.
    for (const auto& c : reads) {
        plugin.openSchematic(QString::fromLatin1(c.lib), QString::fromLatin1(c.cell), QStringLiteral("schematic"), QString());
        text += block(c.name);
    }
    plugin.loadNetlist(QStringLiteral("nolib"), QStringLiteral("top"), QStringLiteral("schematic"));
    text += block("netlist: a library that is none");
    plugin.loadNetlist(QStringLiteral("work"), QStringLiteral("broken"), QStringLiteral("schematic"));
    text += block("netlist: a file that is no design");
    plugin.loadComponent(QStringLiteral("inv"), QStringLiteral("nolib"));
    text += block("component: a library that is none");

    const QString file = libDir + QStringLiteral("/top/schematic/schematic.oa");
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
    plugin.saveRect(0, 0, 1, 1, QString());
    plugin.saveClose();
    ASSERT_EQ(lines(sent()), "");
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    // A placement without view fails the whole file; the old one stays.
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
    plugin.savePlacement(QStringLiteral("work"), QStringLiteral("inv"), QString(), QStringLiteral("I1"), QPoint(), QString());
    plugin.saveClose();
    text += block("save: a placement without view");
    written.seek(0);
    EXPECT_EQ(written.readAll(), before);
    // A vector placement with a negative bit is left out; the save goes on.
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
    // The bounds run from -4 to 2. The property saved next has no placement of its own to go to,
    // since this one is left out, and must not stop the save either.
    plugin.saveVectorPlacement(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("symbol"), QStringLiteral("I2"),
                               QPoint(), QString(), -4, 2);
    plugin.saveStringProp(QStringLiteral("w"), QStringLiteral("1u"));
    // This rectangle is 2 by 2, while the earlier good save drew one of 1 by 1. The view opened
    // below therefore shows which of the two saves is on disk.
    plugin.saveRect(0, 0, 2, 2, QString());
    plugin.saveClose();
    plugin.openSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    text += block("save: a vector placement with a negative bit, then the view opened");

    const QString outside = scope.path(QStringLiteral("outside"));
    QDir().mkpath(outside + QStringLiteral("/schematic"));
    QDir().mkpath(libDir + QStringLiteral("/linked"));
    // The first path is the link's target and the second the link itself, so work/linked/schematic
    // leads to the directory outside. The directory "linked" must exist before the link can be
    // made in it.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/schematic"), libDir + QStringLiteral("/linked/schematic")));
    const struct {
        const char *name, *lib, *cell, *view;
    } saves[] = {
        {"save: a library that is none", "nolib", "top", "schematic"},
        {"save: a cell name leading out of the library", "work", "../top", "schematic"},
        {"save: a view name leading out of the library", "work", "top", ".."},
        {"save: a view directory linked out of the library", "work", "linked", "schematic"},
    };
    for (const auto& c : saves) {
        // What an earlier save left open is dropped: the calls that follow
        // must not end up in it.
        plugin.saveSymbol(QStringLiteral("work"), QStringLiteral("open"), QStringLiteral("symbol"));
        // This save fails to begin while the symbol "open" is still unfinished. The rectangle and
        // the close after it must then have no effect; if the symbol were still current, the close
        // would write symbol.oa.
        plugin.saveSchematic(QString::fromLatin1(c.lib), QString::fromLatin1(c.cell), QString::fromLatin1(c.view));
        plugin.saveRect(0, 0, 1, 1, QString());
        plugin.saveClose();
        text += block(c.name);
        EXPECT_FALSE(QFile::exists(libDir + QStringLiteral("/open/symbol/symbol.oa"))) << c.name;
    }
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("aborts")));
    // Seen from libs/work, the cell "../top" would be libs/top, so that is where a save that
    // followed the name would have left its files.
    EXPECT_FALSE(QFile::exists(scope.path(QStringLiteral("libs/top")))) << "nothing is written outside the library";
    EXPECT_TRUE(QDir(outside + QStringLiteral("/schematic")).isEmpty()) << "nothing is written through a link";
}

TEST_F(SchematicTest, ASavedViewBecomesThePrimaryFileOfItsView)
{
    // A view whose master.tag names another file, as real schematic views do.
    writeTextFile(libDir + QStringLiteral("/top/schematic/master.tag"), QStringLiteral("-- Master.tag File, Rev:1.0\nsch.oa\n"));
    writeTextFile(libDir + QStringLiteral("/top/schematic/sch.oa"), QStringLiteral("not a design"));
    plugin.saveSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"));
    plugin.saveRect(0, 0, 10, 5, QString());
    plugin.saveClose();
    plugin.openSchematic(QStringLiteral("work"), QStringLiteral("top"), QStringLiteral("schematic"), QString());
    // A single rectangle and no report means the saved file was read and not sch.oa. The empty
    // colour passed to saveRect comes back as "deviceColor".
    EXPECT_EQ(lines(sent()), "addRect((0,0), (10,5), \"deviceColor\")");
    EXPECT_EQ(readTextFile(libDir + QStringLiteral("/top/schematic/master.tag")),
              QStringLiteral("-- Master.tag File, Rev:1.0\nschematic.oa\n"));
}

TEST(OaComponentReader, TurnsLabelsIntoKorvanesVariables)
{
    // In "[@w:W=%]" the part before the colon is the parameter and the part after it a format
    // whose % becomes $w, giving "W=$w". Brackets are matched in pairs, so "[@a:[%]]" keeps its
    // inner ones and gives "[$a]". An expression that is never closed, as in "[@x", stays as it
    // is.
    const struct {
        const char *label, *sent;
    } cases[] = {
        {"[@instanceName]", "$devicename"},
        {"[@cellName]", "nand2"},
        {"[@w:W=%]", "W=$w"},
        {"R=[@r]", "R=$r"},
        {"$Cell", "nand2"},
        {"[a]", "a"},
        {"[@x", "[@x"},
        {"cdsParam(1)", "cdsParam(1)"},
        {"[@a:[%]] [@b]", "[$a] $b"},
        {"[@instanceName]\n[@cellName] $Cell [@w:%]", "$devincename\nnand2 $Cell [@w:%]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OaComponentReader::transformEvalLabel(QString::fromLatin1(c.label), QStringLiteral("nand2")).toStdString(), c.sent)
            << c.label;
}

TEST_F(SchematicTest, ComponentsComeFromTheCellsViewsAndData)
{
    saveInverterSymbol();
    plugin.writeCdfData(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("cdf text"));
    // The expected signals below name a.pdf and then b.TXT: the sheets come sorted, and the ending
    // counts in either case. The image, the tag, the .oa file and the folder must not be sent.
    for (const char* name : {"b.TXT", "a.pdf", "snapshot.png", "master.tag", "x.oa"})
        writeTextFile(libDir + QStringLiteral("/inv/dataSheet/") + QString::fromLatin1(name), QStringLiteral("x"));
    QDir().mkpath(libDir + QStringLiteral("/inv/dataSheet/folder"));
    // A layout view with a global net, a net the pattern names and a prefix.
    oa::WriteConnectivity layout;
    // Each net is a different case. vdd! is global but has no terminal, gnd is named by the
    // pattern and has a terminal, and x is named by the pattern without having one. Ports are
    // expected for vdd! and gnd but not for x.
    for (const char* name : {"vdd!", "gnd", "x"}) {
        oa::WriteNetRecord net;
        net.name = QString::fromLatin1(name);
        net.isGlobal = net.name == QLatin1String("vdd!");
        layout.nets << net;
    }
    oa::WriteTermRecord gnd;
    gnd.name = QStringLiteral("gnd");
    // The index counts from 0 through layout.nets, so 1 is gnd. Reordering the names in the loop
    // above would move the terminal to another net.
    gnd.netIndex = 1;
    layout.terms << gnd;
    oa::WritePropRecord prefix;
    prefix.name = QStringLiteral("instNamePrefix");
    prefix.valueType = oa::WritePropType::String;
    prefix.stringValue = QStringLiteral("X");
    layout.props << prefix;
    oa::OaWriteDatabase writer;
    ASSERT_TRUE(writer.saveLayoutDesignWithShapes(libDir + QStringLiteral("/inv/layout/layout.oa"), QStringLiteral("inv"), {}, {}, layout))
        << writer.error().toStdString();
    plugin.setGlobalNodes(QStringLiteral("gn.|x"));
    // Drops whatever the preparations sent, so that the comparison below sees the signals of
    // loadComponent alone.
    sent();

    plugin.loadComponent(QStringLiteral("inv"), QStringLiteral("work"));
    const QString sheets = libDir + QStringLiteral("/inv/dataSheet/");
    // The order is part of the check. Each pin gets a square reaching 6 units to every side, so A
    // at (0,10) gives (-6,4) to (6,16), followed by its port. The ports of the layout's nets come
    // last, after the offset, 20 units apart, each followed by its own compSetGlobal.
    EXPECT_EQ(lines(sent()), lines({
        QStringLiteral("compData(\"cdf text\", 1)"),
        QStringLiteral("compData(\"[oa]\\n#condition\\tlib\\tcell\\tview\\n*\\twork\\tinv\\tlayout\\n\", 2)"),
        QStringLiteral("compData(\"X\", 7)"),
        QStringLiteral("compData(\"file:%1a.pdf\", 11)").arg(sheets),
        QStringLiteral("compData(\"file:%1b.TXT\", 11)").arg(sheets),
        QStringLiteral("compData(\"\", 9)"),
        QStringLiteral("compPolygon([(-6,4) (-6,16) (6,16) (6,4) (-6,4)], \"pinColor\")"),
        QStringLiteral("compPort((0,10), \"A\", \"digitalIn\")"),
        QStringLiteral("compPolygon([(34,4) (34,16) (46,16) (46,4) (34,4)], \"pinColor\")"),
        QStringLiteral("compPort((40,10), \"Y\", \"digitalOut\")"),
        QStringLiteral("compPolygon([(5,0) (5,20) (35,10) (5,0)], \"deviceColor\")"),
        QStringLiteral("compPolyline([(0,10) (5,10)], \"deviceColor\")"),
        QStringLiteral("compData(\"@(5;25;12;;0)$devicename\\n\", 4)"),
        QStringLiteral("compOffset((50,16))"),
        QStringLiteral("compPort((56,16), \"vdd!\", \"\")"),
        QStringLiteral("compSetGlobal(true)"),
        QStringLiteral("compPort((56,36), \"gnd\", \"\")"),
        QStringLiteral("compSetGlobal(true)"),
    }));

    // Korvane's own text stands for the whole cell.
    plugin.writeLayoutData(QStringLiteral("work"), QStringLiteral("inv"), QStringLiteral("korvane text"));
    // Once that text exists, nothing else of the cell is sent: no pins, sheets or drawing, though
    // the files for them are still there.
    plugin.loadComponent(QStringLiteral("inv"), QStringLiteral("work"));
    EXPECT_EQ(lines(sent()), "compData(\"korvane text\", 0)");
    // A cell that doesn't exist is not reported as a failure, unlike a library that doesn't. It
    // gives an entry to ignore and an empty closing one.
    plugin.loadComponent(QStringLiteral("nocell"), QStringLiteral("work"));
    EXPECT_EQ(lines(sent()), "compData(\"[ignore]\\n*\\n\", 2)\ncompData(\"\", 9)");
    writeTextFile(libDir + QStringLiteral("/data.dm"), QStringLiteral("not a data.dm"));
    plugin.loadComponent(QStringLiteral("inv"), QStringLiteral("work"));
    const QStringList reports = sent();
    // The pair is "Aborted." and then the reason. Just the first is compared word for word; the
    // size is asserted beforehand because of the index.
    ASSERT_EQ(reports.size(), 2) << lines(reports);
    EXPECT_EQ(reports[0].toStdString(), "reportError(\"Aborted.\", 0, \"\")");
}


// A dot's box from a damaged file can be wider than an int: the rectangle
// Korvane gets is as wide as an int allows, not a wrapped-around width.
TEST(OaSchematicReader, DrawsDotsOfHugeBoxesWithoutOverflow)
{
    LayoutLibraries libraries;
    const QString dir = libraries.addLibrary(QStringLiteral("work"));
    oa::WriteShapeRecord dot = boxRecord(231, 1, {-2000000000, 0, 2000000000, 10});
    dot.kind = oa::WriteShapeKind::Dot;
    // The same dot goes into both views because the two readers look in different places: the
    // schematic reader opens "schematic", the component reader draws the symbol.
    for (const char* view : {"schematic", "symbol"})
        libraries.writeDesign(QStringLiteral("work"), QStringLiteral("huge"), QString::fromLatin1(view), {dot}, {}, {});

    RecordingSink sink;
    // The readers return their error as text, so an empty string means the view was read.
    EXPECT_EQ(OaSchematicReader(sink).openSchematic(QStringLiteral("work"), QStringLiteral("huge"),
                                                    QStringLiteral("schematic"), dir),
              QString());
    // The box is 4000000000 wide, more than the 2147483647 an int can hold. The left edge stays
    // and the width is cut to that limit: -2000000000 + 2147483647 = 147483647.
    EXPECT_NE(sink.transcript().find("addRect((-2000000000,0), (147483647,10), "), std::string::npos)
        << sink.transcript();

    // Both readers write to the same sink, so it is cleared to keep the schematic's signals out of
    // the second check.
    sink.recorder.clear();
    EXPECT_EQ(OaComponentReader(sink).loadComponent(QStringLiteral("huge"), QStringLiteral("work"), dir), QString());
    EXPECT_NE(sink.transcript().find("compRect((-2000000000,0), (147483647,10), "), std::string::npos)
        << sink.transcript();
}

// Junction dots are stored as small ellipses on the wire layer or on a net:
// Korvane gets them as wire dots at their centres, not as drawn circles.
TEST(OaSchematicReader, SendsJunctionEllipsesAsWireDots)
{
    LayoutLibraries libraries;
    const QString dir = libraries.addLibrary(QStringLiteral("work"));
    oa::WriteShapeRecord onWires = boxRecord(228, -1, {95, 15, 105, 25});
    oa::WriteShapeRecord onNet = boxRecord(231, -1, {-5, -5, 5, 5});
    oa::WriteShapeRecord drawn = boxRecord(231, -1, {0, 0, 20, 10});
    // The sum of this box's edges, 4000000010, doesn't fit an int, so a centre worked out as a
    // plain int sum would overflow. The expected centre is 2000000005.
    oa::WriteShapeRecord huge = boxRecord(228, -1, {2000000000, 2000000000, 2000000010, 2000000010});
    for (oa::WriteShapeRecord* ellipse : {&onWires, &onNet, &drawn, &huge})
        ellipse->kind = oa::WriteShapeKind::Ellipse;
    oa::WriteConnectivity connectivity;
    connectivity.nets = {oa::WriteNetRecord{QStringLiteral("a")}};
    // Index 0 is the net "a". This has to be set before writeDesign, because the list passed there
    // takes copies of the records.
    onNet.netIndex = 0;
    libraries.writeDesign(QStringLiteral("work"), QStringLiteral("dots"), QStringLiteral("schematic"), {onWires, onNet, drawn, huge},
                          {}, connectivity);

    RecordingSink sink;
    ASSERT_EQ(OaSchematicReader(sink).openSchematic(QStringLiteral("work"), QStringLiteral("dots"), QStringLiteral("schematic"), dir),
              QString());
    // The signals follow the order in which the shapes were written. The first box, 95 to 105 by
    // 15 to 25, gives the centre (100,20). The third lies on no net and not on the wires' layer,
    // so it stays a circle and keeps its whole box.
    EXPECT_EQ(sink.transcript(), "addWireDot((100,20))\n"
                                 "addWireDot((0,0))\n"
                                 "addCircle((0,0), (20,10), \"deviceColor\")\n"
                                 "addWireDot((2000000005,2000000005))");
}

// A net is external when a terminal of the cell lies on it, also when the
// terminal is named otherwise (a terminal VDD on the global net VDD!).
TEST(OaNetlistReader, MarksTheNetsOfTerminalsExternal)
{
    LayoutLibraries libraries;
    const QString dir = libraries.addLibrary(QStringLiteral("work"));
    oa::WriteConnectivity connectivity;
    oa::WriteNetRecord global{QStringLiteral("VDD!")};
    global.isGlobal = 1;
    connectivity.nets = {global, oa::WriteNetRecord{QStringLiteral("A")}, oa::WriteNetRecord{QStringLiteral("mid")}};
    oa::WriteTermRecord vdd{QStringLiteral("VDD")};
    // The terminal is tied to its net by index, not by name: VDD lies on net 0, which is called
    // VDD!. A lookup by name would miss it and leave the net internal.
    vdd.netIndex = 0;
    oa::WriteTermRecord a{QStringLiteral("A")};
    a.netIndex = 1;
    connectivity.terms = {vdd, a};
    libraries.writeDesign(QStringLiteral("work"), QStringLiteral("cell"), QStringLiteral("schematic"), {}, {}, connectivity);

    RecordingSink sink;
    ASSERT_EQ(OaNetlistReader(sink).loadNetlist(QStringLiteral("work"), QStringLiteral("cell"), QStringLiteral("schematic"), dir),
              QString());
    // Nodes are numbered from 1 in the order of the nets, so net index 0 becomes node 1. The last
    // value marks a net as external: mid has no terminal and gets false.
    EXPECT_EQ(sink.transcript(), "netlistAddNode(\"VDD!\", 1, true)\n"
                                 "netlistAddNode(\"A\", 2, true)\n"
                                 "netlistAddNode(\"mid\", 3, false)");
}
