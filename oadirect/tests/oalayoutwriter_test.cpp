// The layout writer driven through the plug-in's save calls: what each call
// stores (read back through the reader), round trips through Korvane's
// memory of what was read, and saves that fail.
#include "layouttest.h"
#include "layoutstore.h"

#include "goldentext.h"
#include "layoutfixture.h"
#include "oadatabase.h"
#include "oareadercommon.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace {

const QString kLib = QStringLiteral("lib");
const QString kLayout = QStringLiteral("layout");

// A rectangle as Korvane hands a box over: from its upper left corner to its
// lower right one, in layout coordinates (y up).
QRect korvaneBox(int left, int bottom, int right, int top)
{
    // QRect takes its upper left and lower right points here, so with y up top() holds the larger
    // y. korvaneBox(0, 0, 10, 20) gives the points (0, 20) and (10, 0): top() is 20, bottom() is 0
    // and height() comes out as -19. Only the corners of such a rectangle mean anything, not its
    // size.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// The result of one read. It owns the database, so references taken from it, such as the instance
// list in the first test, hold only while the Saved object lives.
struct Saved {
    std::unique_ptr<oa::OaDatabase> db = std::make_unique<oa::OaDatabase>();
    bool loaded = false;
};

Saved readBack(const QString& file)
{
    Saved saved;
    QString error;
    // The error text is dropped and only the outcome kept, so a test has to assert loaded before
    // it looks at any record.
    saved.loaded = OaReaderCommon::loadDesignDb(file, *saved.db, error);
    return saved;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file. Two missing files
    // would therefore compare equal, and a test that compares bytes must first check that its
    // reference is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One library and one Korvane with the plug-in under test. The plugin pointer points into the
// object korvane owns and must not be deleted. Members are destroyed in reverse order, so korvane
// goes before the libraries declared above it.
struct WriterFixture {
    LayoutLibraries libs;
    std::unique_ptr<Korvane> korvane;
    oaNativePlugInMain* plugin = nullptr;
    WriterFixture()
    {
        libs.addLibrary(kLib);
        korvane = std::make_unique<Korvane>();
        plugin = &korvane->plugin;
    }
    QString file(const QString& cell) const { return libs.viewFile(kLib, cell, kLayout); }
};

} // namespace

TEST(OaLayoutWriter, StoresWhatEachCallGives)
{
    WriterFixture f;
    oaNativePlugInMain& p = *f.plugin;
    p.saveBox(korvaneBox(0, 0, 9, 9), 1, 0, {}); // nothing open: ignored
    // The two lists are net names and pin names. The empty net name must yield no net, and pin c,
    // which names no listed net, must yield neither a terminal nor a pin: the read below expects
    // the nets a and b and one terminal, b.
    p.saveLayout(kLib, QStringLiteral("cell"), kLayout, true, {QStringLiteral("a"), QStringLiteral("b"), QString()},
                 {QStringLiteral("b"), QStringLiteral("c")});
    // The three boxes differ in the net they name, and so in their owner after the read: b is a
    // net with a pin (owner kind 3), a is a plain net (1), and the unknown name leaves the box
    // without an owner (0).
    p.saveBox(korvaneBox(0, 0, 10, 20), 1, 2, QStringLiteral("b"));
    p.saveBox(korvaneBox(30, 0, 40, 20), 1, 2, QStringLiteral("a"));
    p.saveBox(korvaneBox(50, 0, 60, 20), 1, 2, QStringLiteral("nothing"));
    // The number after the points is the width. At 0 the path must come back as a line (subtype 4)
    // and its cap of 1 plays no part in the checks; the paths of width 5 below come back with
    // subtype 5.
    p.savePath(QPolygon({QPoint(0, 0), QPoint(100, 0)}), 0, 3, 0, 1, {});
    // The cap order 1, 2, 0, 3 pairs with the styles table further down, which expects 2, 1, 0, 0.
    // Cap 3 thus ends up with the same style as cap 0.
    for (int cap : {1, 2, 0, 3})
        p.savePath(QPolygon({QPoint(0, 10 * cap), QPoint(100, 10 * cap)}), 5, 3, 0, cap, {});
    // A path of one point, like the polygon of one point after it, must leave no shape and no
    // report. The shape count below would be off by one for each that was stored.
    p.savePath(QPolygon({QPoint(0, 0)}), 5, 3, 0, 0, {});
    p.savePolygon(4, 0, QPolygon({QPoint(0, 0)}), {});
    p.savePolygon(4, 0, QPolygon({QPoint(0, 0), QPoint(50, 0), QPoint(0, 50)}), {});
    // Inputs beside the codes expected from the read. Presentations 3, 7 and 11 have both low bits
    // set and come back with alignment 0, as presentation 0 does, while 5 gives 4 and 10 gives 8.
    // The transform R45, not a multiple of 90 degrees, falls back to orientation 0, and a height
    // of 0 is kept as it is.
    const struct {
        int presentation;
        const char* transform;
        int height;
        quint8 alignment, orientation;
    } texts[] = {{0, "", 10, 0, 0}, {3, "R90", 0, 0, 3}, {7, "R45", 10, 0, 0}, {11, "R270M", 10, 0, 5}, {5, "M", 10, 4, 6},
                 {10, "R180", 10, 8, 2}};
    // The presentation also serves as the text's number and its x, so each record read back can be
    // matched to its row by its string, for instance t11.
    for (const auto& t : texts)
        p.saveText(5, 0, QStringLiteral("t%1").arg(t.presentation), QPoint(t.presentation, 0), t.presentation,
                   QString::fromLatin1(t.transform), t.height);
    p.savePrBoundary(QPolygon({QPoint(0, 0), QPoint(10, 10)}));
    p.saveCellref(kLib, QStringLiteral("m"), kLayout, QPoint(1, 2), QStringLiteral("R90M"), QStringLiteral("I1"), {}, {}, {}, {});
    // The last four numbers are the column and row spacing, then the counts of columns and rows.
    // Counts of 0 and -3 must each be raised to 1, while the negative spacings -10 and -20 are
    // stored unchanged.
    p.saveCellrefArray(kLib, QStringLiteral("m"), kLayout, QPoint(0, 0), QString(), QStringLiteral("A1"), {}, {}, -10, -20,
                       0, -3);
    p.saveCellrefArray(kLib, QStringLiteral("m"), kLayout, QPoint(0, 0), QString(), QStringLiteral("A2"), {}, {}, 10, 20,
                       3, 2);
    // Three calls with the one name V carry no bit number; the writer has to count them itself,
    // giving bits 0, 1 and 2.
    for (int i = 0; i < 3; ++i)
        p.saveCellrefMultiplier(kLib, QStringLiteral("m"), kLayout, QPoint(i, 0), QString(), QStringLiteral("V"), {}, {},
                                {}, {});
    p.saveClose();
    p.saveBox(korvaneBox(0, 0, 9, 9), 1, 0, {}); // closed again: ignored
    // No report may come from the whole sequence, which includes the calls made while nothing was
    // open and the shapes with too few points.
    EXPECT_EQ(f.korvane->recorder.total(), 0) << f.korvane->transcript().toStdString();

    const Saved saved = readBack(f.file(QStringLiteral("cell")));
    ASSERT_TRUE(saved.loaded);
    const oa::OaDatabase& db = *saved.db;
    QStringList nets;
    for (const oa::NetRecord& net : db.nets())
        nets << db.text(net.name);
    EXPECT_EQ(nets, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_EQ(db.terms().size(), 1);
    EXPECT_EQ(db.text(db.terms()[0].name), QStringLiteral("b"));
    EXPECT_EQ(db.terms()[0].termType, 2) << "input-output";
    ASSERT_EQ(db.pins().size(), 1);
    EXPECT_EQ(db.pins()[0].term, 0u);

    QList<oa::ShapeRecord> shapes = oatest::shapeRecords(db.shapes());
    // The checks that follow address shapes by the position of their save call, so the records are
    // put in index order first instead of relying on the order shapeRecords returns.
    std::sort(shapes.begin(), shapes.end(), [](const auto& a, const auto& b) { return a.index < b.index; });
    // Three boxes, five paths, one polygon and six texts. These counts also fix the offsets used
    // below: paths begin at 3, the polygon is 8 and texts begin at 9.
    ASSERT_EQ(shapes.size(), 3 + 5 + 1 + 6);
    EXPECT_EQ(shapes[0].ownerKind, 3) << "a figure of pin b";
    // Datatype 0 is the drawing purpose the reader makes datatype 0 of; others
    // are purposes of their number.
    EXPECT_EQ(shapes[0].purpose, 2u);
    EXPECT_FALSE(shapes[0].reservedPurpose);
    // One shape of each remaining kind saved with datatype 0: the line, the polygon and the first
    // text. They carry a reserved purpose code instead of a purpose number, unlike the box above
    // with its datatype 2.
    for (int i : {3, 8, 9}) {
        EXPECT_EQ(shapes[i].purpose, 0u) << i;
        EXPECT_TRUE(shapes[i].reservedPurpose) << i;
        EXPECT_EQ(shapes[i].reservedCode, 20) << i;
    }
    EXPECT_EQ(shapes[1].ownerKind, 1) << "on net a";
    EXPECT_EQ(shapes[2].ownerKind, 0) << "no net of that name";
    EXPECT_EQ(shapes[3].subType, 4) << "width 0: a line";
    const quint8 styles[] = {2, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(shapes[4 + i].subType, 5) << i;
        EXPECT_EQ(shapes[4 + i].width, 5u) << i;
        EXPECT_EQ(shapes[4 + i].pathStyle, styles[i]) << "cap " << i;
    }
    EXPECT_EQ(shapes[8].subType, 7) << "the polygon of three points";
    for (int i = 0; i < 6; ++i) {
        const oa::ShapeRecord& text = shapes[9 + i];
        EXPECT_EQ(text.text, QStringLiteral("t%1").arg(texts[i].presentation)) << i;
        EXPECT_EQ(text.height, texts[i].height) << i;
        EXPECT_EQ(text.alignment, texts[i].alignment) << i;
        EXPECT_EQ(text.orientation, texts[i].orientation) << i;
    }
    EXPECT_FALSE(db.hasPrBoundary()) << "two points make no boundary";

    const oa::InstanceList& insts = db.instances();
    // One single instance, two arrays and three vector bits, in the order of their calls, so the
    // bits start at index 3.
    ASSERT_EQ(insts.size(), 6);
    EXPECT_EQ(insts[0].orientation(), 7) << "R90M";
    EXPECT_EQ(insts[0].origin(), (oa::ObjPoint{1, 2}));
    EXPECT_EQ(insts[1].dx(), -10);
    EXPECT_EQ(insts[1].dy(), -20);
    EXPECT_EQ(insts[1].cols(), 1u);
    EXPECT_EQ(insts[1].rows(), 1u);
    EXPECT_EQ(insts[2].cols(), 3u);
    EXPECT_EQ(insts[2].rows(), 2u);
    for (int bit = 0; bit < 3; ++bit) {
        EXPECT_EQ(insts[3 + bit].subType(), 3) << bit;
        EXPECT_EQ(insts[3 + bit].vectorBit(), bit);
    }

    // A new save numbers its bits from 0 again, and takes no nets unless told.
    p.saveLayout(kLib, QStringLiteral("other"), kLayout, false, {QStringLiteral("a")}, {QStringLiteral("a")});
    p.saveCellrefMultiplier(kLib, QStringLiteral("m"), kLayout, QPoint(), QString(), QStringLiteral("V"), {}, {}, {}, {});
    // Three points are enough for a boundary, the counterpart of the two points that left none in
    // the first cell.
    p.savePrBoundary(QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(0, 10)}));
    p.saveClose();
    const Saved other = readBack(f.file(QStringLiteral("other")));
    ASSERT_TRUE(other.loaded);
    EXPECT_TRUE(other.db->nets().isEmpty());
    ASSERT_EQ(other.db->instances().size(), 1);
    EXPECT_EQ(other.db->instances()[0].vectorBit(), 0);
    EXPECT_TRUE(other.db->hasPrBoundary());
}

// saveBox takes the box's corners from the rectangle's two points, in either
// order: Qt's right() and bottom() are those points themselves. (Only a
// rectangle made from a size, QRect(x, y, w, h), ends one unit short.)
TEST(OaLayoutWriter, ReopensASavedBoxWithItsCorners)
{
    WriterFixture f;
    oaNativePlugInMain& p = *f.plugin;
    // The same two corners, (-10, -20) and (30, 40), given in three point orders. The writer has
    // to sort each axis by itself: in the first case top() is the larger y, in the last left() is
    // the larger x.
    const struct {
        const char* name;
        QRect rect;
    } cases[] = {
        {"upper left to lower right (layout y up)", korvaneBox(-10, -20, 30, 40)},
        {"Qt's normalised rectangle (y down)", QRect(QPoint(-10, -20), QPoint(30, 40))},
        {"lower right to upper left", QRect(QPoint(30, -20), QPoint(-10, 40))},
    };
    p.saveLayout(kLib, QStringLiteral("boxes"), kLayout, false, {}, {});
    for (const auto& c : cases)
        p.saveBox(c.rect, 1, 0, {});
    p.saveClose();
    // Emptied so that the transcript holds only the calls made by the open that follows.
    f.korvane->recorder.clear();
    p.openLayout(kLib, QStringLiteral("boxes"), kLayout, QString());
    const QStringList boxes = f.korvane->recorder.transcript().filter(QStringLiteral("addBox("));
    ASSERT_EQ(boxes.size(), 3);
    // addBox takes a corner and a size: 30 - (-10) = 40 wide and 40 - (-20) = 60 high. A size
    // taken from QRect::width() would be 41 in the first case, since Qt counts both end points.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i], QStringLiteral("addBox(-10, -20, 40, 60, 1, 0)")) << cases[i].name;
}

namespace {

// Saves a small hierarchy through the save calls: every shape kind, texts,
// pins, instances in all eight orientations, an array, vector bits and
// boundaries.
void saveHierarchy(oaNativePlugInMain& p, const QString& lib)
{
    p.saveLayout(lib, QStringLiteral("leaf"), kLayout, false, {}, {});
    p.saveBox(korvaneBox(-20, -20, 20, 20), 3, 0, {});
    p.savePrBoundary(QPolygon({QPoint(-30, -30), QPoint(-30, 30), QPoint(30, 30), QPoint(30, -30)}));
    p.saveClose();

    p.saveLayout(lib, QStringLiteral("inv"), kLayout, true, {QStringLiteral("A"), QStringLiteral("Y"), QStringLiteral("n")},
                 {QStringLiteral("A"), QStringLiteral("Y")});
    // Net n has no pin, while A and Y below do, so this cell holds both a shape on a plain net and
    // shapes that are pin figures.
    p.saveBox(korvaneBox(0, 100, 300, 300), 1, 0, QStringLiteral("n"));
    p.savePolygon(5, 0, QPolygon({QPoint(-100, 600), QPoint(400, 600), QPoint(400, 1100), QPoint(0, 900)}), {});
    p.savePath(QPolygon({QPoint(150, 0), QPoint(150, 1100)}), 60, 2, 0, 0, QStringLiteral("A"));
    p.savePath(QPolygon({QPoint(300, 200), QPoint(450, 200), QPoint(450, 850)}), 80, 4, 0, 1, QStringLiteral("Y"));
    p.savePath(QPolygon({QPoint(-100, 1200), QPoint(400, 1200)}), 100, 4, 0, 2, {});
    p.savePath(QPolygon({QPoint(-100, -150), QPoint(500, -150), QPoint(500, 1250)}), 0, 10, 0, 0, {});
    // Used twice: for the texts here and for the instances of this cell in top, so both go through
    // all eight orientations.
    const char* transforms[] = {"", "R90", "R180", "R270", "M", "R90M", "R180M", "R270M"};
    // Presentations run from 1 to 8 and so include 3 and 7, the values whose alignment falls back
    // to 0.
    for (int i = 0; i < 8; ++i)
        p.saveText(20, 0, QStringLiteral("T%1").arg(i), QPoint(100 * i, 50), i + 1, QString::fromLatin1(transforms[i]), 40);
    p.saveCellref(lib, QStringLiteral("leaf"), kLayout, QPoint(300, 200), QString(), QStringLiteral("C0"), {}, {}, {}, {});
    // An L-shaped outline with its inner corner at (200, 700), which a boundary reduced to its
    // bounding box would lose.
    p.savePrBoundary(QPolygon({QPoint(-100, -200), QPoint(-100, 1300), QPoint(200, 1300), QPoint(200, 700),
                               QPoint(500, 700), QPoint(500, -200)}));
    p.saveClose();

    p.saveLayout(lib, QStringLiteral("top"), kLayout, true, {QStringLiteral("OUT")}, {QStringLiteral("OUT")});
    for (int i = 0; i < 8; ++i)
        p.saveCellref(lib, QStringLiteral("inv"), kLayout, QPoint(2000 * i, 0), QString::fromLatin1(transforms[i]),
                      QStringLiteral("I%1").arg(i), {}, {}, {}, {});
    p.saveCellrefArray(lib, QStringLiteral("leaf"), kLayout, QPoint(0, 3000), QStringLiteral("R90"), QStringLiteral("TAPS"), {},
                       {}, 200, 300, 4, 2);
    for (int bit = 0; bit < 3; ++bit)
        p.saveCellrefMultiplier(lib, QStringLiteral("inv"), kLayout, QPoint(1000 * bit, 5000), QString(),
                                QStringLiteral("BUF"), {}, {}, {}, {});
    p.saveBox(korvaneBox(15800, 500, 16000, 700), 4, 0, QStringLiteral("OUT"));
    p.saveText(20, 0, QStringLiteral("OUT"), QPoint(15900, 600), 5, QString(), 50);
    p.saveClose();
}

} // namespace

// A layout saved through the save calls opens to what was saved, and what
// Korvane received, saved again the way Korvane saves (its "save as"), opens
// to the same transcript.
TEST(OaLayoutWriter, ReopensWhatWasSavedAndSavesWhatWasRead)
{
    LayoutLibraries libs;
    libs.addLibrary(kLib);
    libs.addLibrary(QStringLiteral("copy"));
    Korvane k;
    saveHierarchy(k.plugin, kLib);
    EXPECT_EQ(k.recorder.total(), 0) << k.transcript().toStdString();

    // Attached before the open, because the store has to gather the cells that opening top
    // delivers; the loop below saves from it.
    kvhost::oa::LayoutStore store;
    store.attach(&k.plugin);
    k.plugin.openLayout(kLib, QStringLiteral("top"), kLayout, QString());
    const QString read = k.transcript();
    // The golden text pins what the first read gives. The comparison at the end only shows that
    // two reads agree, and would miss something lost the same way in both. Paths are removed
    // because the libraries' directories differ from run to run.
    EXPECT_TRUE(kvtest::matchesGolden(withoutPaths(read, libs), QStringLiteral("oadirect/tests/golden/layout/saved.txt")));

    for (const QString& name : store.names()) {
        const kvhost::oa::LayoutCell& cell = *store.find(name);
        kvhost::oa::saveLayoutCell(&k.plugin, store, cell, QStringLiteral("copy"), cell.cell, cell.view);
    }
    // Both the transcript and the cells of the first read are emptied, so the second transcript
    // contains just what opening the copy brings.
    k.clear();
    k.cells.clear();
    k.plugin.openLayout(QStringLiteral("copy"), QStringLiteral("top"), kLayout, QString());
    // The copy's top cell places lib's cells, which are named after lib.
    QString copied = k.transcript();
    // Only names that must differ are mapped back: the ~lib suffix on cell names, the library name
    // given to addCellNumData and the library's directory. Any difference in geometry, nets or
    // texts still fails the comparison.
    copied.replace(QStringLiteral("~lib\""), QStringLiteral("\""))
        .replace(QStringLiteral("addCellNumData(1, \"copy\")"), QStringLiteral("addCellNumData(1, \"lib\")"))
        .replace(QStringLiteral("copy (") + libs.dir(QStringLiteral("copy")), QStringLiteral("lib (") + libs.dir(kLib));
    EXPECT_EQ(copied.toStdString(), read.toStdString());
}

TEST(OaLayoutWriter, TellsKorvaneOfAFailedSaveAndKeepsTheFile)
{
    WriterFixture f;
    oaNativePlugInMain& p = *f.plugin;
    p.saveLayout(kLib, QStringLiteral("cell"), kLayout, false, {}, {});
    p.saveBox(korvaneBox(0, 0, 10, 10), 1, 0, {});
    p.saveClose();
    // The reference for the later checks that failed saves leave this view as it was.
    const QByteArray before = fileBytes(f.file(QStringLiteral("cell")));
    ASSERT_FALSE(before.isEmpty());
    const QString outside = f.libs.scope.path(QStringLiteral("outside"));
    QDir().mkpath(outside + QStringLiteral("/layout"));
    QDir().mkpath(f.libs.dir(kLib) + QStringLiteral("/linked"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/layout"), f.libs.dir(kLib) + QStringLiteral("/linked/layout")));
    writeTextFile(f.libs.dir(kLib) + QStringLiteral("/plainfile"), QStringLiteral("a file where a cell would be"));
    // View files that are links out of the library, to a file and to nothing.
    writeTextFile(outside + QStringLiteral("/target.oa"), QStringLiteral("not the library's"));
    QDir().mkpath(f.libs.dir(kLib) + QStringLiteral("/linkedfile/layout"));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/target.oa"), f.libs.dir(kLib) + QStringLiteral("/linkedfile/layout/layout.oa")));
    QDir().mkpath(f.libs.dir(kLib) + QStringLiteral("/dangling/layout"));
    // The target does not exist, so writing through this link would create created.oa outside the
    // library. The check for that file near the end would show it.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/created.oa"), f.libs.dir(kLib) + QStringLiteral("/dangling/layout/layout.oa")));

    // Each failure is an abort with its reason, the file's path first where
    // there is one.
    const struct {
        // Reasons are matched as part of the report, since the path in front of /lib varies. The
        // plainfile reason stops after the colon because what follows is not fixed here.
        const char* name;
        const char* lib;
        const char* cell;
        const char* reason;
    } cases[] = {
        {"a master without a library", "lib", "cell", "/lib/cell/layout/layout.oa: instance needs a lib/cell/view master reference"},
        {"an unknown library", "nolib", "cell", "library not found: nolib"},
        {"a cell name that leaves the library", "lib", "../cell", "invalid cell or view name: ../cell/layout"},
        {"a view directory linked out of the library", "lib", "linked", "/lib/linked/layout lies outside the library"},
        {"a file where the cell directory would be", "lib", "plainfile", "/lib/plainfile/layout/layout.oa: "},
        {"a view file linked out of the library", "lib", "linkedfile", "/lib/linkedfile/layout/layout.oa lies outside the library"},
        {"a view file linked to nothing", "lib", "dangling", "/lib/dangling/layout/layout.oa lies outside the library"},
    };
    for (const auto& c : cases) {
        f.korvane->clear();
        const QString lib = QString::fromLatin1(c.lib), cell = QString::fromLatin1(c.cell);
        p.saveLayout(lib, cell, kLayout, false, {}, {});
        // This box is larger than the 10 by 10 one stored at first, so if a failing save did reach
        // lib/cell, the bytes would change.
        p.saveBox(korvaneBox(0, 0, 20, 20), 1, 0, {});
        // Each case places this instance without a library, but only the first is reported for it.
        // In the others the problem with the library, name or path must be the one reported.
        p.saveCellref(QString(), QStringLiteral("m"), kLayout, QPoint(), QString(), QStringLiteral("I"), {}, {}, {}, {});
        p.saveClose();
        const QStringList reports = f.korvane->recorder.transcript();
        // One failed save makes exactly two reports, the abort and then its reason. Asserted,
        // because reports[1] is read below.
        ASSERT_EQ(reports.size(), 2) << c.name;
        EXPECT_EQ(reports[0], QStringLiteral("reportError(\"Aborted.\", 0, \"\")")) << c.name;
        EXPECT_TRUE(withoutPaths(reports[1], f.libs).startsWith(QStringLiteral("reportError(\"can not save ")))
            << reports[1].toStdString();
        EXPECT_TRUE(reports[1].contains(QString::fromLatin1(c.reason))) << c.name << ": " << reports[1].toStdString();
    }
    // A layer the file has no code for: once stored it would read back on
    // another layer, or not at all.
    f.korvane->clear();
    p.saveLayout(kLib, QStringLiteral("cell"), kLayout, false, {}, {});
    p.saveBox(korvaneBox(0, 0, 20, 20), 1, 0, {});
    // The second box of the save, reported as shape 1 because shapes are counted from 0. The valid
    // box before it must not be stored either: one bad shape fails the whole save.
    p.saveBox(korvaneBox(0, 0, 20, 20), -1, 0, {});
    p.saveClose();
    const QStringList layerReports = f.korvane->recorder.transcript();
    ASSERT_EQ(layerReports.size(), 2);
    EXPECT_EQ(layerReports[0], QStringLiteral("reportError(\"Aborted.\", 0, \"\")"));
    EXPECT_TRUE(layerReports[1].contains(QStringLiteral("shape 1 has layer -1, which cannot be stored (layers are 0 and above)")))
        << layerReports[1].toStdString();
    EXPECT_EQ(fileBytes(f.file(QStringLiteral("cell"))), before) << "the file is unchanged";
    EXPECT_TRUE(QDir(outside + QStringLiteral("/layout")).isEmpty()) << "nothing written outside the library";
    EXPECT_EQ(readTextFile(outside + QStringLiteral("/target.oa")), QStringLiteral("not the library's"));
    EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/created.oa")));
    EXPECT_FALSE(QFileInfo::exists(f.libs.scope.path(QStringLiteral("cell")))) << "nothing beside the library";

    // A save whose library is unknown drops the save begun before it: its
    // shapes are not written into the earlier view.
    f.korvane->clear();
    p.saveLayout(kLib, QStringLiteral("cell"), kLayout, false, {}, {});
    // Layers 7 and 8 are not in the stored view, so either box would change its bytes if it were
    // written there.
    p.saveBox(korvaneBox(0, 0, 10, 10), 7, 0, {});
    p.saveLayout(QStringLiteral("nolib"), QStringLiteral("cell"), kLayout, false, {}, {});
    p.saveBox(korvaneBox(0, 0, 10, 10), 8, 0, {});
    p.saveClose();
    // Two reports are those of one failure, the unknown library. The save that was dropped adds
    // none of its own.
    EXPECT_EQ(f.korvane->recorder.count(QStringLiteral("reportError")), 2);
    EXPECT_EQ(fileBytes(f.file(QStringLiteral("cell"))), before);
}
