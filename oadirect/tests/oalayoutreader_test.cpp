// The layout reader: the signals of each shape kind, pins, arrays and
// standard-via cells from records, and whole reads of libraries written by the
// codec's writer, with Korvane answering existCell. The transcripts of the
// protocol's points are golden files under golden/layout, one block per case.
#include "layouttest.h"
#include "oacellreader.h"
#include "oadatabase.h"
#include "oastdvia.h"
#include "oatablelists.h"

#include "goldentext.h"
#include "pcelldesigns.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kLib = QStringLiteral("lib");
const QString kLayout = QStringLiteral("layout");

// The name is the bare stem of the golden file: "shapes" gives
// oadirect/tests/golden/layout/shapes.txt.
QString golden(const char* name)
{
    return QStringLiteral("oadirect/tests/golden/layout/%1.txt").arg(QLatin1String(name));
}

// One block of a golden file.
QString block(const char* name, const QString& transcript)
{
    // The transcript follows its heading as it stands, so a block relies on the transcript ending
    // in a newline for the next heading to start a line of its own. A case that sends nothing
    // still leaves its heading, which is how silence gets recorded in the golden file.
    return QStringLiteral("== %1\n").arg(QLatin1String(name)) + transcript;
}

// Fills in just what the cases share: the kind as the raw subtype number, the box, the points and
// layer 1. Width, extensions, alignment, purpose and decode error keep the record's own defaults,
// and a case that needs them sets them afterwards.
oa::ShapeRecord shapeRecord(quint8 kind, oa::ObjBox box, QList<oa::ObjPoint> points = {})
{
    oa::ShapeRecord shape;
    shape.subType = kind;
    shape.bbox = box;
    shape.points = std::move(points);
    shape.layer = 1;
    return shape;
}

// A reader of its own beside the plug-in's, emitting through the plug-in.
struct RecordReader {
    // The order of these members matters. The reader is built from the plug-in's sink and the kept
    // files, so both have to be declared, and thus constructed, before it; destruction runs the
    // other way and takes the reader down first.
    Korvane korvane;
    OaKeptFiles keptFiles;
    OaCellReader reader{korvane.plugin.sink(), keptFiles};
};

} // namespace

// One record goes through sendShape per case, with a new reader and Korvane each time, so nothing
// remembered from one shape can colour the next. The blocks are joined into a single text, so the
// order of the cases is part of what the golden file fixes.
TEST(OaLayoutReader, SendsEachShapeKind)
{
    struct Case {
        const char* name;
        oa::ShapeRecord shape;
    };
    // Takes the record by value and returns the changed copy, which lets a case be written in
    // place within the array initializer.
    const auto with = [](oa::ShapeRecord s, auto change) {
        change(s);
        return s;
    };
    // The box is 40 wide and 10 high, so the side a path without a width takes its width from
    // shows in the number: the horizontal path should get 10, and 40 would mean the wrong side was
    // read. The vertical case turns the box to 10 by 40 for the same reason, and the one-point
    // case has sides of 1 and 30, where the smaller gives 1.
    const oa::ObjBox box{0, 0, 40, 10};
    const QList<oa::ObjPoint> horizontal{{0, 5}, {40, 5}};
    const QList<oa::ObjPoint> vertical{{5, 0}, {5, 40}};
    const Case cases[] = {
        {"arc: its outline as a line", shapeRecord(0, box, {{0, 0}, {20, 10}, {40, 0}})},
        {"donut: its outline as a polygon", shapeRecord(1, box, {{0, 0}, {40, 0}, {40, 10}})},
        {"dot of no size: one unit", shapeRecord(2, {7, 8, 7, 8})},
        {"ellipse", shapeRecord(3, box, {{0, 5}, {20, 0}, {40, 5}, {20, 10}})},
        {"line", shapeRecord(4, box, horizontal)},
        {"line without points: the box's corners", shapeRecord(4, box)},
        {"path with its width", with(shapeRecord(5, box, horizontal), [](auto& s) {
             s.width = 10;
             s.hasWidth = true;
         })},
        {"path, no width, horizontal: the box's height",
         with(shapeRecord(5, box, horizontal), [](auto& s) { s.pathStyle = 1; })},
        {"path, no width, vertical: the box's width",
         with(shapeRecord(5, {0, 0, 10, 40}, vertical), [](auto& s) { s.pathStyle = 2; })},
        {"path, no width, diagonal: the smaller side",
         with(shapeRecord(5, box, {{0, 0}, {10, 10}}), [](auto& s) { s.pathStyle = 3; })},
        {"path, no width, one point: the smaller side", shapeRecord(5, {0, 0, 1, 30}, {{0, 0}})},
        {"path segment with extensions", with(shapeRecord(6, box, horizontal), [](auto& s) {
             s.width = 10;
             s.hasWidth = true;
             s.beginExt = 3;
             s.endExt = 255;
         })},
        {"polygon", shapeRecord(7, box, {{0, 0}, {40, 0}, {40, 10}, {0, 10}})},
        {"rectangle of no width", shapeRecord(8, {5, 0, 5, 10})},
        {"text without alignment", with(shapeRecord(9, box), [](auto& s) {
             s.text = QStringLiteral("A");
             s.origin = {3, 4};
             s.height = 12;
         })},
        {"evaluated text centred, turned", with(shapeRecord(10, box), [](auto& s) {
             s.text = QStringLiteral("[@name]");
             s.hasAlignment = true;
             s.alignment = 4;
             s.orientation = 3;
         })},
        {"text display", with(shapeRecord(12, box), [](auto& s) {
             s.hasAlignment = true;
             s.alignment = 8;
         })},
        {"unknown kind: nothing", shapeRecord(16, box)},
        {"rectangle not decoded: reported, not drawn",
         with(shapeRecord(8, box), [](auto& s) { s.decodeError = QStringLiteral("points past the table at 0x40"); })},
        {"path not decoded: reported, not drawn", with(shapeRecord(5, box, horizontal), [](auto& s) {
             // Points and width are both present, so the decode error alone is what has to keep
             // this path from being drawn.
             s.width = 10;
             s.hasWidth = true;
             s.decodeError = QStringLiteral("path of 3 points holds 2");
         })},
        {"layer 300 and purpose 256 beyond the limits", with(shapeRecord(8, box), [](auto& s) {
             // This case and the next one stand on either side of the purpose limit, 256 against
             // 255. Layer 300 is well past its limit rather than next to it.
             s.layer = 300;
             s.purpose = 256;
         })},
        {"layer and purpose just below the limits", with(shapeRecord(8, box), [](auto& s) {
             s.layer = 255;
             s.purpose = 255;
         })},
        {"purpose all ones (-1)", with(shapeRecord(8, box), [](auto& s) { s.purpose = 0xFFFFFFFFu; })},
    };
    QString text;
    for (const Case& c : cases) {
        RecordReader r;
        // sendShape is given an element of a ShapeList, not a ShapeRecord, so the record is first
        // put into a list of one. The list has to stay alive during the call.
        oa::ShapeList one;
        one.append(c.shape);
        r.reader.sendShape(one[0]);
        text += block(c.name, r.korvane.transcript());
    }
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("shapes")));
}

// Pins are sent first, then the terminals no pin has named. Traced: pinOfD0 leads to its terminal
// and sends d<0>, loose has no terminal and sends its own name, unnamed sends nothing, and the
// repeated pinOfD0 is dropped. Of the terminals, d0 is already known, so clk is all that is left
// to send.
TEST(OaLayoutReader, SendsEachPinNameOnce)
{
    RecordReader r;
    oa::TableLists lists;
    oa::TermRecord d0;
    d0.index = 1;
    // A terminal holds what texts.add returned, not the string itself, so sendPins must be handed
    // the same text table to find the name again. The square brackets of the stored name come out
    // as angle brackets in the signal.
    d0.name = lists.texts.add(QStringLiteral("d[0]"));
    oa::TermRecord clk;
    clk.index = 2;
    clk.name = lists.texts.add(QStringLiteral("clk"));
    oa::PinRecord pinOfD0;
    pinOfD0.name = QStringLiteral("P1");
    // Term 0 leads to d0 although d0's index is 1, so the two numbers are not interchangeable. The
    // pin's own name, P1, is not sent because the terminal's name takes its place.
    pinOfD0.term = 0;
    oa::PinRecord loose;
    loose.name = QStringLiteral("loose");
    oa::PinRecord unnamed;
    r.reader.sendPins({pinOfD0, loose, unnamed, pinOfD0}, {d0, clk, d0}, lists.texts);
    EXPECT_EQ(r.korvane.transcript().toStdString(), "addPin(\"d<0>\")\naddPin(\"loose\")\naddPin(\"clk\")\n");
}

// Calls the expansion directly, without a design file, so that transformation, spacing and counts
// can be combined freely. The golden blocks hold the separate placements that stand in for an
// array.
TEST(OaLayoutReader, ExpandsArraysKorvaneCannotPlace)
{
    struct Case {
        const char* name;
        const char* trans;
        int dx, dy, columns, rows;
    };
    const Case cases[] = {
        {"R90: turned spacing, rows and columns swapped", "R90", 10, 20, 3, 2},
        {"no transformation, a negative column spacing", "", -10, 20, 2, 2},
        {"mirrored", "M", 10, 20, 2, 2},
        {"R180", "R180", 10, 20, 2, 1},
        {"R270M", "R270M", 10, 20, 1, 2},
        {"no rows: nothing", "", 10, 20, 3, 0},
    };
    QString text;
    for (const Case& c : cases) {
        RecordReader r;
        r.reader.addArrayCellRefs(QStringLiteral("m"), QPoint(100, 100), QString::fromLatin1(c.trans), QStringLiteral("A"),
                                  c.dx, c.dy, c.columns, c.rows);
        text += block(c.name, r.korvane.transcript());
    }
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("array_expansion")));

    RecordReader damaged;
    // 65536 columns by 65536 rows make 4294967296 placements, one more than 32 bits can count; a
    // product worked out in 32 bits would wrap to 0 and look like an empty array. The expected
    // transcript is one report naming the instance, with no placement before it.
    damaged.reader.addArrayCellRefs(QStringLiteral("m"), {}, {}, QStringLiteral("A"), 1, 1, 1 << 16, 1 << 16);
    EXPECT_EQ(damaged.korvane.transcript().toStdString(), "reportError(\"array too large to expand\", 1, \"A\")\n");
}

TEST(OaLayoutReader, BuildsTheCellsOfStandardVias)
{
    // The base via the cases vary. Two cuts 30 wide with 20 between them span 80 by 30. An
    // enclosure is added on both sides, so {5, 10} makes the first layer's box 90 by 50 and {10,
    // 5} makes the second's 100 by 40.
    OaStdVia::ResolvedStdVia via12;
    via12.definitionName = QStringLiteral("VIA12");
    via12.layer1 = 14;
    via12.layer2 = 16;
    via12.parameters.layer1Enc = {5, 10};
    via12.parameters.layer2Enc = {10, 5};
    via12.parameters.cutSpacing = {20, 20};
    via12.parameters.cutWidth = 30;
    via12.parameters.cutHeight = 30;
    via12.parameters.cutLayer = 15;
    via12.parameters.cutColumns = 2;
    via12.parameters.cutRows = 1;
    // Each variation starts from a copy of via12, so a change made for one case does not carry
    // over to the next.
    const auto with = [&](auto change) {
        OaStdVia::ResolvedStdVia v = via12;
        change(v);
        return v;
    };
    const struct {
        const char* name;
        OaStdVia::ResolvedStdVia via;
    } cases[] = {
        {"two cuts with their enclosures", via12},
        {"no cut columns: one column; rows with spacing", with([](auto& v) {
             // Zero columns still has to draw one column of cuts, here with two rows. The column
             // spacing is 0, and the row spacing is negative.
             v.parameters.cutColumns = 0;
             v.parameters.cutRows = 2;
             v.parameters.cutSpacing = {0, -5};
         })},
        {"an enclosure of no width sends no box", with([](auto& v) { v.parameters.layer2Enc = {-40, 5}; })},
        {"implants around their layers, an offset origin", with([](auto& v) {
             v.implant1 = 40;
             v.implant2 = 41;
             v.parameters.implant1Enc = {2, 2};
             // The two offsets lie along different axes, 100 in x for the origin and 7 in y for
             // the second layer, so the golden coordinates show which offset moved which box.
             v.parameters.originOffset = {100, 0};
             v.parameters.layer2Offset = {0, 7};
         })},
        {"a cut layer beyond the limit", with([](auto& v) { v.parameters.cutLayer = 999; })},
    };
    QString text;
    for (const auto& c : cases) {
        RecordReader r;
        // The returned name must be the one stdViaCellName works out on its own from the same via
        // and library, because that name is also what Korvane is asked about before the cell is
        // sent.
        EXPECT_EQ(r.reader.loadStdViaCell(c.via, kLib), OaStdVia::stdViaCellName(c.via, kLib)) << c.name;
        text += block(c.name, r.korvane.transcript());
    }
    // Korvane already holds it: only asked.
    RecordReader held;
    // The name has to be entered before the call and built from the same via and library as the
    // reader builds it; with any other name the reader would find no such cell and send this one.
    held.korvane.cells.insert(OaStdVia::stdViaCellName(via12, kLib));
    held.reader.loadStdViaCell(via12, kLib);
    text += block("a via cell Korvane holds", held.korvane.transcript());
    EXPECT_TRUE(kvtest::matchesGolden(text, golden("via_cells")));
}

// The view is added after an underscore unless it is exactly "layout", and the library after a
// tilde when it differs from the top cell's. An empty view or library adds nothing. Case counts:
// "Layout" and "Std" are not "layout" and "std", so the last row becomes INV_Layout~Std.
TEST(OaLayoutReader, NamesCells)
{
    const struct {
        const char *cell, *view, *lib, *topLib, *name;
    } cases[] = {
        {"INV", "layout", "std", "std", "INV"},
        {"INV", "abstract", "std", "std", "INV_abstract"},
        {"INV", "layout", "other", "std", "INV~other"},
        {"INV", "abstract", "other", "std", "INV_abstract~other"},
        {"INV", "", "", "std", "INV"},
        {"INV", "Layout", "Std", "std", "INV_Layout~Std"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OaCellReader::makeCellName(QString::fromLatin1(c.cell), QString::fromLatin1(c.view),
                                             QString::fromLatin1(c.lib), QString::fromLatin1(c.topLib))
                      .toStdString(),
                  c.name);
}

namespace {

// lib: leaf (a box), mid (leaf twice), top (mid, leaf, mid); loop (itself);
// a and b (each other); odd (masters elsewhere, missing, abstract, a
// component view, an array); other: leaf.
struct HierarchyLibraries {
    LayoutLibraries libs;
    HierarchyLibraries()
    {
        libs.addLibrary(kLib);
        libs.addLibrary(QStringLiteral("other"));
        // Three designs share the cell name leaf, so their boxes are made to differ: boxRecord's
        // first argument is 1, 2 or 3, and the one in other is also smaller. A transcript then
        // shows which of them was really sent.
        const oa::WriteShapeRecord box = boxRecord(1, 0, {0, 0, 10, 10});
        libs.writeDesign(kLib, QStringLiteral("leaf"), kLayout, {box});
        libs.writeDesign(kLib, QStringLiteral("leaf"), QStringLiteral("abstract"), {boxRecord(2, 0, {0, 0, 10, 10})});
        libs.writeDesign(QStringLiteral("other"), QStringLiteral("leaf"), kLayout, {boxRecord(3, 0, {0, 0, 5, 5})});
        libs.writeDesign(kLib, QStringLiteral("mid"), kLayout, {boxRecord(2, 0, {0, 0, 50, 20})},
                         {instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("L1"), {0, 0}),
                          instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("L2"), {20, 0})});
        // When top comes to L3, leaf has already gone out as a master of mid, and at M2 so has
        // mid. Three placements thus need no more than one sending of each master.
        libs.writeDesign(kLib, QStringLiteral("top"), kLayout, {},
                         {instRecord(kLib, QStringLiteral("mid"), QStringLiteral("M1"), {0, 0}),
                          instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("L3"), {0, 100}),
                          instRecord(kLib, QStringLiteral("mid"), QStringLiteral("M2"), {0, 200})});
        // A cell that places itself, followed by two that place each other. A reader that went
        // down into masters without remembering which it had begun would never come back from
        // these.
        libs.writeDesign(kLib, QStringLiteral("loop"), kLayout, {box},
                         {instRecord(kLib, QStringLiteral("loop"), QStringLiteral("ME"), {100, 0})});
        libs.writeDesign(kLib, QStringLiteral("a"), kLayout, {}, {instRecord(kLib, QStringLiteral("b"), QStringLiteral("B"))});
        libs.writeDesign(kLib, QStringLiteral("b"), kLayout, {}, {instRecord(kLib, QStringLiteral("a"), QStringLiteral("A"))});
        oa::WriteInstRecord array = instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("ARR"), {0, 0});
        array.kind = oa::WriteInstKind::Array;
        array.dx = 10;
        array.dy = 20;
        array.columns = 3;
        array.rows = 2;
        array.orientation = 3;
        // The array stands last, behind masters whose library or cell does not exist, so it is
        // reached only if those failures are reported without ending the read.
        libs.writeDesign(kLib, QStringLiteral("odd"), kLayout, {},
                         {instRecord(QStringLiteral("other"), QStringLiteral("leaf"), QStringLiteral("O")),
                          instRecord(QStringLiteral("nolib"), QStringLiteral("leaf"), QStringLiteral("N")),
                          instRecord(kLib, QStringLiteral("nocell"), QStringLiteral("C")),
                          instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("ABS"), {}, QStringLiteral("abstract")),
                          instRecord(kLib, QStringLiteral("res"), QStringLiteral("R"), {}, QStringLiteral("KorvaneComponent")),
                          array});
    }
};

} // namespace

TEST(OaLayoutReader, SendsEachMasterOnceBeforeItIsPlaced)
{
    HierarchyLibraries h;
    QString text;
    for (const char* cell : {"top", "loop", "a", "odd"}) {
        Korvane k;
        k.plugin.openLayout(kLib, QString::fromLatin1(cell), kLayout, QString());
        text += block(cell, k.transcript());
    }
    // Korvane holds mid already: it is only asked for, and leaf, placed
    // inside mid only, is sent where top places it.
    Korvane holding;
    holding.cells.insert(QStringLiteral("mid"));
    holding.plugin.openLayout(kLib, QStringLiteral("top"), kLayout, QString());
    text += block("top, Korvane holding mid", holding.transcript());
    // The libraries lie in a directory belonging to this run, so its path is taken out of the text
    // before the comparison with a fixed file.
    EXPECT_TRUE(kvtest::matchesGolden(withoutPaths(text, h.libs), golden("masters")));
}

TEST(OaLayoutReader, KeepsApartMastersWhoseNamesRunTogether)
{
    // A master of cell "p\nq" and one of library "lib\np", cell "q" have
    // the same names one after the other: each is still its own master, and
    // the second, of a library lib.defs does not define, is not placed.
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    // Joined with newlines, library "lib" and cell "p\nq" give "lib\np\nq", and so do library
    // "lib\np" and cell "q". A lookup keyed on such a joined string would take the second master
    // for the first.
    const QString joined = kLib + QStringLiteral("\np");
    libs.writeDesign(kLib, QStringLiteral("p\nq"), kLayout, {boxRecord(1, 0, {0, 0, 10, 10})});
    libs.writeDesign(kLib, QStringLiteral("top"), kLayout, {},
                     {instRecord(kLib, QStringLiteral("p\nq"), QStringLiteral("A")),
                      instRecord(joined, QStringLiteral("q"), QStringLiteral("B"), {100, 0})});
    Korvane k;
    k.plugin.openLayout(kLib, QStringLiteral("top"), kLayout, QString());
    const QString transcript = k.transcript();
    // If the two masters were confused, B would be placed as A's cell: there would be two
    // placements here, and the report below would not appear.
    EXPECT_EQ(transcript.count(QStringLiteral("addCellRef(")), 1) << qPrintable(transcript);
    EXPECT_TRUE(transcript.contains(QStringLiteral("reportError(\"library not found\", 1, \"lib\\np\")")))
        << qPrintable(transcript);
}

// Goes through failures found at different depths: the library, the view, the file of the top
// cell, and the file of a master. The further the read has come, the more has been sent before the
// reports.
TEST(OaLayoutReader, ReportsAbortsAsTwoReports)
{
    HierarchyLibraries h;
    h.libs.writeBytes(h.libs.viewFile(kLib, QStringLiteral("broken"), kLayout), "not a design");
    // The good master, leaf, comes before the broken one, so there is content already sent when
    // the read fails.
    h.libs.writeDesign(kLib, QStringLiteral("brokenmaster"), kLayout, {boxRecord(1, 0, {0, 0, 10, 10})},
                       {instRecord(kLib, QStringLiteral("leaf"), QStringLiteral("L")),
                        instRecord(kLib, QStringLiteral("broken"), QStringLiteral("B"))});
    const QString notALibrary = h.libs.scope.path(QStringLiteral("plain"));
    // The directory has the path of a cell view but was never set up with addLibrary, so a layout
    // file in the right place is not enough to make it a library.
    writeTextFile(notALibrary + QStringLiteral("/x/layout/layout.oa"), QString());
    const struct {
        const char *name, *lib, *cell, *hint;
    } cases[] = {
        {"unknown library", "nolib", "top", ""},
        {"a directory that is no library", "plain", "x", "plain"},
        {"no such view", "lib", "nocell", ""},
        {"a file that is no design", "lib", "broken", ""},
        {"a master that is no design: what was sent stays sent", "lib", "brokenmaster", ""},
    };
    QString text;
    for (const auto& c : cases) {
        Korvane k;
        const QString hint = *c.hint ? h.libs.scope.path(QString::fromLatin1(c.hint)) : QString();
        k.plugin.openLayout(QString::fromLatin1(c.lib), QString::fromLatin1(c.cell), kLayout, hint);
        text += block(c.name, k.transcript());
    }
    EXPECT_TRUE(kvtest::matchesGolden(withoutPaths(text, h.libs), golden("aborts")));

    // The read after a failed one starts clean.
    Korvane k;
    // The failed read had already sent leaf. With Korvane's cells cleared, the same plug-in must
    // send leaf again for mid, which makes two cells begun and ended. A record of sent masters
    // left over from the failure would make it one.
    k.plugin.openLayout(kLib, QStringLiteral("brokenmaster"), kLayout, QString());
    k.clear();
    k.cells.clear();
    k.plugin.openLayout(kLib, QStringLiteral("mid"), kLayout, QString());
    EXPECT_EQ(k.recorder.count(QStringLiteral("addCell")), 2);
    EXPECT_EQ(k.recorder.count(QStringLiteral("endCell")), 2);
    EXPECT_EQ(k.recorder.count(QStringLiteral("setCurrentCell")), 1);
}

// A layout cut short opens as nothing: Korvane hears why instead of getting a
// cell without what lay past the cut, which a save would then make final.
TEST(OaLayoutReader, RefusesALayoutCutShort)
{
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    // The cell places itself, so the image has an instance in it without needing a second design.
    // The cuts are written as a different cell, which leaves the master "whole" intact: what is
    // refused is refused for the cut file's own sake.
    libs.writeDesign(kLib, QStringLiteral("whole"), kLayout,
                     {boxRecord(1, 0, {0, 0, 10, 10}), boxRecord(2, 0, {5, 5, 20, 20})},
                     {instRecord(kLib, QStringLiteral("whole"), QStringLiteral("I"))});
    QFile file(libs.viewFile(kLib, QStringLiteral("whole"), kLayout));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray image = file.readAll();
    const struct {
        const char* what;
        qsizetype size;
    } cuts[] = {{"cut at 10 %", image.size() / 10}, {"cut at 40 %", image.size() * 4 / 10},
                {"cut at 90 %", image.size() * 9 / 10}, {"one byte short", image.size() - 1}};
    for (const auto& c : cuts) {
        libs.writeBytes(libs.viewFile(kLib, QStringLiteral("cut"), kLayout), image.left(c.size));
        Korvane k;
        k.plugin.openLayout(kLib, QStringLiteral("cut"), kLayout, QString());
        const QStringList lines = k.transcript().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        EXPECT_EQ(k.recorder.count(QStringLiteral("addCell")), 0) << c.what;
        // Guards the index size - 2 below. Earlier lines are allowed, but the last two must be the
        // abort and then its cause, in that order.
        ASSERT_GE(lines.size(), 2) << c.what;
        EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("reportError(\"Aborted.\", 0, \"\")")) << c.what;
        // Just the start of the message is compared, since the section it goes on to name depends
        // on where the cut fell.
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("reportError(\"truncated file: section ")))
            << c.what << ": " << lines.last().toStdString();
    }
}

TEST(OaLayoutReader, LeavesPcellsOfOtherEvaluatorsToKorvane)
{
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    libs.writeBytes(libs.viewFile(kLib, QStringLiteral("pyinv"), kLayout), pyCellDesign(QStringLiteral("pyinv")));
    // Both instances have the same master and no parameters of their own, so they come down to one
    // variant, and Korvane is to be told of it once.
    libs.writeDesign(kLib, QStringLiteral("top"), kLayout, {},
                     {instRecord(kLib, QStringLiteral("pyinv"), QStringLiteral("P1")),
                      instRecord(kLib, QStringLiteral("pyinv"), QStringLiteral("P2"), {10, 0})});
    QString text;
    {
        Korvane k;
        k.plugin.openLayout(kLib, QStringLiteral("top"), kLayout, QString());
        text += block("instances: asked first, told once", k.transcript());
    }
    {
        Korvane k;
        k.plugin.openLayout(kLib, QStringLiteral("pyinv"), kLayout, QString());
        text += block("the view itself", k.transcript());
    }
    {
        Korvane k;
        // Two parameter names are passed with a single value, so the call also has to cope with
        // lists of unequal length.
        const QString name = k.plugin.openLayout(kLib, QStringLiteral("pyinv"), kLayout, QString(),
                                                 {QStringLiteral("w"), QStringLiteral("l")}, {QStringLiteral("2")});
        // Splitting at quotes and taking part 1 gives the first quoted argument: from f("x", 1) it
        // takes x. The name returned to the caller must therefore be the one the first signal
        // carried. With no signals at all, value(0) is an empty string rather than an access out
        // of range.
        EXPECT_EQ(name, k.recorder.transcript().value(0).section(QLatin1Char('"'), 1, 1));
        text += block("the view with Korvane's values, through the call that names it", k.transcript());
    }
    EXPECT_TRUE(kvtest::matchesGolden(withoutPaths(text, libs), golden("pcells")));
}

TEST(OaLayoutReader, SendsCellContentInItsOrder)
{
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    oa::WriteConnectivity c;
    c.nets = {{QStringLiteral("a"), 3, 0, 0}, {QStringLiteral("b[1]"), 3, 0, 0}};
    c.terms = {{QStringLiteral("b[1]"), 3, 2, 1}};
    c.pins = {{QStringLiteral("B1"), 0}};
    c.boundaries = {{{0, 0}, {0, 100}, {300, 100}, {300, 0}}};
    oa::WritePropRecord shapeProp;
    shapeProp.name = QStringLiteral("note");
    shapeProp.valueType = oa::WritePropType::String;
    shapeProp.stringValue = QStringLiteral("second shape");
    shapeProp.ownerKind = 26;
    // Owners are counted from 1, so 2 means the second box, and firstShape below uses 1 for the
    // first.
    shapeProp.ownerIndex = 2;
    oa::WritePropRecord count;
    count.name = QStringLiteral("count");
    count.intValue = 7;
    count.ownerKind = 26;
    count.ownerIndex = 2;
    // Between the other shape's two in the list: each shape still gets its own, in list order.
    oa::WritePropRecord firstShape;
    firstShape.name = QStringLiteral("first");
    firstShape.intValue = 1;
    firstShape.ownerKind = 26;
    firstShape.ownerIndex = 1;
    c.props = {shapeProp, firstShape, count};
    oa::WriteShapeRecord text;
    text.kind = oa::WriteShapeKind::Text;
    text.layer = 5;
    text.text = QStringLiteral("label");
    text.origin = {10, 10};
    text.height = 8;
    text.alignment = 4;
    text.orientation = 1;
    text.bbox = {10, 2, 50, 18};
    libs.writeDesign(kLib, QStringLiteral("cell"), kLayout, {boxRecord(1, 0, {0, 0, 10, 10}), boxRecord(2, 3, {5, 5, 9, 9}), text},
                     {instRecord(kLib, QStringLiteral("cell2"), QStringLiteral("I"))}, c);
    // The instance written above refers to cell2 before that design exists. Writing it is no
    // problem, as masters are looked up when the layout is opened, but cell2 has to be there by
    // then.
    libs.writeDesign(kLib, QStringLiteral("cell2"), kLayout, {boxRecord(1, 0, {0, 0, 1, 1})});
    Korvane k;
    // The limits must be in place before the read, and they are low enough that the text's layer 5
    // lies above the first of them.
    k.plugin.setLayerMax(3, 2);
    k.plugin.openLayout(kLib, QStringLiteral("cell"), kLayout, QString());
    EXPECT_TRUE(kvtest::matchesGolden(withoutPaths(k.transcript(), libs), golden("cell_content")));
}

TEST(OaLayoutReader, GivesParametersAndDumps)
{
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    libs.writeDesign(kLib, QStringLiteral("cell"), kLayout, {boxRecord(1, 0, {0, 0, 10, 10})});
    Korvane k;
    // The list starts with an entry left from elsewhere, so the check below shows that the call
    // empties the caller's list and does not merely add nothing to it.
    QStringList names{QStringLiteral("stale")}, types, values;
    k.plugin.getParameter(kLib, QStringLiteral("cell"), kLayout, &names, &types, &values);
    EXPECT_TRUE(names.isEmpty()) << "a design without parameters";
    // A null output list and, on the next line, an unknown library must both be survived. Neither
    // result is looked at; what is checked is that the calls return and, at the end, that they
    // sent no signal.
    k.plugin.getParameter(kLib, QStringLiteral("nocell"), kLayout, &names, &types, nullptr);
    k.plugin.getParameter(QStringLiteral("nolib"), QStringLiteral("cell"), kLayout, &names, &types, &values);

    const QString dump = k.plugin.getViewDump(kLib, QStringLiteral("cell"), kLayout);
    EXPECT_TRUE(dump.contains(QStringLiteral("Table of contents"))) << dump.left(300).toStdString();
    EXPECT_TRUE(dump.contains(QStringLiteral("String table"))) << "strings are dumped";
    EXPECT_TRUE(dump.contains(QStringLiteral("Shape : 1 shapes"))) << "object tables are dumped";
    // A view or library that cannot be found gives an empty dump, while a file that exists but
    // does not load, further down, gives text with the reason. A caller can tell the two apart by
    // that.
    EXPECT_EQ(k.plugin.getViewDump(kLib, QStringLiteral("nocell"), kLayout), QString());
    EXPECT_EQ(k.plugin.getViewDump(QStringLiteral("nolib"), QStringLiteral("cell"), kLayout), QString());
    libs.writeBytes(libs.viewFile(kLib, QStringLiteral("broken"), kLayout), "not a design");
    EXPECT_FALSE(k.plugin.getViewDump(kLib, QStringLiteral("broken"), kLayout).isEmpty()) << "the load error";
    // The count covers all the calls above, the failing ones included: parameters and dumps answer
    // through their results and must not reach Korvane as reports.
    EXPECT_EQ(k.recorder.total(), 0) << "no signals";
}
