// The writer's entry points: input checks, the choice of file form, safe and
// reproducible writing.

#include "oadatabase.h"
#include "oawritedatabase.h"
#include "oawritedesign.h"
#include "oawriteshapes.h"
#include "writetestutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

using namespace writetest;
using oa::WriteShapeRecord;
namespace Kind = oa::WriteShapeKind;

namespace {

// Saves designs through oa::OaWriteDatabase into a temporary directory, then checks the result
// three ways: the exact error text, the raw bytes on disk, and what oa::OaDatabase reads back.
// writer() fixes the save time to this constant, so whole files can be compared byte for byte with
// one another or with an image built in memory from the same records and clock. shape(),
// instance() and changed() make valid records that a test then spoils or varies in one place. The
// failure tests also check that a save that fails leaves the file already at the path as it was.
constexpr qint64 kClock = 1762420002;

// Gives a record the writer accepts for kinds that need no points; Path and Polygon callers must
// pass at least two. Everything sits on layer 1 with the same box, so shapes made here share one
// layer-purpose pair unless a test changes it.
WriteShapeRecord shape(quint8 kind, QList<oa::ObjPoint> points = {})
{
    WriteShapeRecord s;
    s.kind = kind;
    s.layer = 1;
    s.bbox = {0, 0, 100, 100};
    s.points = std::move(points);
    if (kind == Kind::Text)
        s.text = "T";
    return s;
}

oa::WriteInstRecord instance(QString lib, QString cell, QString view)
{
    oa::WriteInstRecord i;
    i.library = std::move(lib);
    i.cell = std::move(cell);
    i.view = std::move(view);
    return i;
}

// `record` after `change`.
template <class Record, class Change>
Record changed(Record record, Change change)
{
    // The record was taken by value, so the change touches this copy alone and the caller's record
    // can be used again.
    change(record);
    return record;
}

oa::OaWriteDatabase writer()
{
    oa::OaWriteDatabase w;
    // Replaces the clock that would otherwise give the current time; without it two saves a second
    // apart would differ in their bytes.
    w.clock = [] { return kClock; };
    return w;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file, so a test has to
    // check the save itself before it compares contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the ids from the raw bytes, not through the reader: a 32-bit count at byte 20, then that
// many 64-bit ids from byte 24. With 21 entries the ids end at byte 192.
QList<quint64> tocIds(const QByteArray& image)
{
    QList<quint64> ids;
    for (quint32 i = 0; i < u32At(image, 20); ++i)
        ids.append(u64At(image, 24 + 8 * i));
    return ids;
}

TEST(WriteDatabase, InputChecks)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    oa::WriteConnectivity badBoundary;
    // Two points are enough for a path or polygon shape but one too few for a boundary.
    badBoundary.boundaries = {{{0, 0}, {10, 0}}};
    // One net, one terminal on it, one pin on the terminal; each case below
    // breaks one reference.
    oa::WriteConnectivity linked;
    // Nets, terminals and pins are referred to by position from 0, so with one of each the only
    // valid index is 0.
    linked.nets = {{"n"}};
    linked.terms = {{"t", 3, 2, 0}};
    linked.pins = {{"p", 0}};
    auto breaking = [&](auto change) {
        // Works on a copy, so a case holds just the fault it names and linked stays whole for the
        // cases after it.
        oa::WriteConnectivity c = linked;
        change(c);
        return c;
    };
    WriteShapeRecord onNet = shape(Kind::Box), onPin = shape(Kind::Box);
    // One past the last net: index 1 in a list of one. The pin index below is further out, and the
    // two errors quote the index as given.
    onNet.netIndex = 1;
    onPin.pinIndex = 3;
    // The owner kind selects the list the owner is looked up in: 18 for instances, 26 for shapes,
    // 0 for other properties. Owner indexes count from 1, unlike the net and pin indexes, while
    // the messages number the properties themselves from 0. So property(0, 2) in first place is
    // reported as property 0 belonging to property 1.
    auto property = [](qint32 kind, qint32 index, quint8 type = oa::WritePropType::Integer) {
        oa::WritePropRecord p;
        p.name = QStringLiteral("w");
        p.valueType = type;
        p.ownerKind = kind;
        p.ownerIndex = index;
        return p;
    };
    // Only a property of this type may own others; the cases about cycles need it so that they get
    // past the check for a non-hierarchical owner.
    constexpr quint8 kHier = oa::WritePropType::Hier;
    const QList<oa::ObjPoint> two{{0, 0}, {10, 0}};
    // Each row is a design and the whole message it must produce. Rows with several faults fix the
    // order of the checks, since only the first fault found is reported.
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
        QList<oa::WriteInstRecord> instances;
        oa::WriteConnectivity connectivity;
        QString error;
    } cases[] = {
        {"polygon of one point", {shape(Kind::Polygon, {{0, 0}})}, {}, {}, "path/polygon shape needs >= 2 points"},
        {"path without points", {shape(Kind::Path)}, {}, {}, "path/polygon shape needs >= 2 points"},
        {"instance without view", {}, {instance("lib", "cell", "")}, {}, "instance needs a lib/cell/view master reference"},
        {"instance without library", {}, {instance("", "cell", "layout")}, {},
            "instance needs a lib/cell/view master reference"},
        {"boundary of two points", {}, {}, badBoundary, "PR boundary polygon needs >= 3 points"},
        {"shape on a missing net", {shape(Kind::Box), onNet}, {}, linked,
            "shape 1 refers to missing net 1 (the design has 1)"},
        {"shape on a missing pin", {onPin}, {}, linked, "shape 0 refers to missing pin 3 (the design has 1)"},
        {"terminal on a missing net", {}, {}, breaking([](auto& c) { c.terms[0].netIndex = 5; }),
            "terminal 0 refers to missing net 5 (the design has 1)"},
        {"pin of a missing terminal", {}, {}, breaking([](auto& c) { c.pins.append({"q", 1}); }),
            "pin 1 refers to missing terminal 1 (the design has 1)"},
        {"instance terminal of a missing instance", {}, {instance("l", "c", "v")},
            breaking([](auto& c) { c.instTerms = {{0, 0, -1, 0, false, {}}, {1, 0, -1, 0, false, {}}}; }),
            "instance terminal 1 refers to missing instance 1 (the design has 1)"},
        {"instance terminal on a missing net", {}, {instance("l", "c", "v")},
            breaking([](auto& c) { c.instTerms = {{0, 2, -1, 0, false, {}}}; }),
            "instance terminal 0 refers to missing net 2 (the design has 1)"},
        {"property of a missing instance", {}, {instance("l", "c", "v")},
            breaking([&](auto& c) { c.props = {property(18, 1), property(18, 2)}; }),
            "property 1 (\"w\") refers to missing instance 2 (the design has 1)"},
        {"property of shape 0", {shape(Kind::Box)}, {}, breaking([&](auto& c) { c.props = {property(26, 0)}; }),
            "property 0 (\"w\") refers to missing shape 0 (the design has 1)"},
        {"member of a missing property", {}, {},
            breaking([&](auto& c) { c.props = {property(-1, -1, kHier), property(0, 3)}; }),
            "property 1 (\"w\") refers to missing property 3 (the design has 2)"},
        {"member of a property that is not hierarchical", {}, {},
            breaking([&](auto& c) { c.props = {property(0, 2), property(-1, -1)}; }),
            "property 0 (\"w\") belongs to property 1 (\"w\"), which is not hierarchical"},
        // Names are put in whole: markers they hold are not filled in.
        {"names holding markers", {}, {}, breaking([&](auto& c) {
             c.props = {property(0, 2), property(-1, -1)};
             // Chained QString::arg() calls also search text that was already put in, so a message
             // built that way could replace the %2 inside this name with a later value. The
             // expected text keeps both names letter for letter.
             c.props[0].name = QStringLiteral("p%2");
             c.props[1].name = QStringLiteral("q%1");
         }),
            "property 0 (\"p%2\") belongs to property 1 (\"q%1\"), which is not hierarchical"},
        {"hierarchical properties owning each other", {}, {},
            breaking([&](auto& c) { c.props = {property(-1, -1), property(0, 3, kHier), property(0, 2, kHier)}; }),
            "property 1 (\"w\") owns itself through its owners"},
        {"a hierarchical property owning itself", {}, {}, breaking([&](auto& c) { c.props = {property(0, 1, kHier)}; }),
            "property 0 (\"w\") owns itself through its owners"},
        {"shapes are checked first", {shape(Kind::Polygon, {{0, 0}})}, {instance("", "", "")}, badBoundary,
            "path/polygon shape needs >= 2 points"},
        // The shapes' references are looked at in the pass over their values
        // but named after every value and after the instances and boundaries.
        {"a later shape's value before an earlier shape's net", {onNet, changed(shape(Kind::Box), [](auto& s) {
             s.layer = -1;
         })},
            {}, linked, "shape 1 has layer -1, which cannot be stored (layers are 0 and above)"},
        {"an instance before a shape's net", {onNet}, {instance("l", "c", "")}, linked,
            "instance needs a lib/cell/view master reference"},
        {"the first of two dangling shapes", {shape(Kind::Box), onPin, onNet}, {}, linked,
            "shape 1 refers to missing pin 3 (the design has 1)"},
        // Past the first shape the compact tables refuse, the general shapes'
        // pass checks every shape, the ones before it included.
        {"a value past a path", {shape(Kind::Path, two), changed(shape(Kind::Box), [](auto& s) { s.layer = -1; })},
            {}, {}, "shape 1 has layer -1, which cannot be stored (layers are 0 and above)"},
        {"a polygon of one point past a dangling box", {onNet, shape(Kind::Polygon, {{0, 0}})}, {}, linked,
            "path/polygon shape needs >= 2 points"},
        {"a dangling shape past a path", {shape(Kind::Path, two), onNet}, {}, linked,
            "shape 1 refers to missing net 1 (the design has 1)"},
        {"a dangling shape before a path", {onPin, shape(Kind::Path, two), onNet}, {}, linked,
            "shape 0 refers to missing pin 3 (the design has 1)"},
        // Values the file has no code for would read back as others.
        {"shape on layer -1", {shape(Kind::Box), changed(shape(Kind::Box), [](auto& s) { s.layer = -1; })}, {}, {},
            "shape 1 has layer -1, which cannot be stored (layers are 0 and above)"},
        {"purpose below the reserved ones", {changed(shape(Kind::Box), [](auto& s) { s.purpose = -21; })}, {}, {},
            "shape 0 has purpose -21, which cannot be stored (purposes are -20 and above)"},
        {"path of negative width", {changed(shape(Kind::Path, two), [](auto& s) { s.width = -4; })}, {}, {},
            "shape 0 has path width -4, which cannot be stored (0 and above)"},
        {"text alignment 9", {changed(shape(Kind::Text), [](auto& s) { s.alignment = 9; })}, {}, {},
            "shape 0 has text alignment 9, which cannot be stored (0 to 8)"},
        {"text font 9", {changed(shape(Kind::Text), [](auto& s) { s.font = 9; })}, {}, {},
            "shape 0 has font 9, which cannot be stored (0 to 8)"},
        {"shape kind 10", {changed(shape(Kind::Box), [](auto& s) { s.kind = 10; })}, {}, {},
            "shape 0 has kind 10, which cannot be stored (0 to 9)"},
        {"array of -2 rows", {}, {changed(instance("l", "c", "v"), [](auto& i) {
             i.name = "A";
             i.kind = oa::WriteInstKind::Array;
             i.rows = -2;
         })},
            {}, "instance 0 (\"A\") has rows -2, which cannot be stored (1 and above)"},
        {"array named with a marker", {}, {changed(instance("l", "c", "v"), [](auto& i) {
             // The same trap as for property names: the marker in the instance name must come
             // through even though numbers are put into the message after it.
             i.name = "A%3";
             i.kind = oa::WriteInstKind::Array;
             i.rows = -2;
         })},
            {}, "instance 0 (\"A%3\") has rows -2, which cannot be stored (1 and above)"},
        {"array of no columns", {}, {changed(instance("l", "c", "v"), [](auto& i) {
             // The name stays empty here, and the message still quotes it as (""), with the index
             // telling which instance is meant.
             i.kind = oa::WriteInstKind::Array;
             i.columns = 0;
         })},
            {}, "instance 0 (\"\") has columns 0, which cannot be stored (1 and above)"},
        {"instance orientation 8", {}, {changed(instance("l", "c", "v"), [](auto& i) { i.orientation = 8; })}, {},
            "instance 0 (\"\") has orientation 8, which cannot be stored (0 to 7)"},
        {"vector bit -1", {}, {changed(instance("l", "c", "v"), [](auto& i) {
             i.kind = oa::WriteInstKind::VectorBit;
             i.bit = -1;
         })},
            {}, "instance 0 (\"\") has bit -1, which cannot be stored (0 and above)"},
    };
    for (const auto& c : cases) {
        // A new writer for each case, so an error left by an earlier case cannot pass for this
        // one's.
        oa::OaWriteDatabase w = writer();
        EXPECT_FALSE(w.saveLayoutDesignWithShapes(path, "top", c.shapes, c.instances, c.connectivity)) << c.name;
        EXPECT_EQ(w.error(), c.error) << c.name;
        // The cases share one path and none may create it, so a refused design leaves no file
        // behind, not even a partial one.
        EXPECT_FALSE(QFile::exists(path)) << c.name;
    }
    // The four-argument form does not look at boundaries; a line of one point passes.
    oa::OaWriteDatabase w = writer();
    // Shows the limits of the point check: a Line with a single point is stored, while a Path or
    // Polygon with one is refused in the cases above.
    EXPECT_TRUE(w.saveLayoutDesignWithShapes(path, "top", {shape(Kind::Line, {{5, 5}}), shape(Kind::Path, two)}, {}))
        << w.error().toStdString();
    EXPECT_TRUE(w.error().isEmpty());
}

TEST(WriteDatabase, ChoosesTheFileForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lib/top/layout/layout.oa"); // directories are created
    // Designs with shapes have 21 entries in either file form, and a design without has 18, so the
    // count alone does not tell the forms apart; the position of the string table does.
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
        qsizetype tocEntries;
        bool boxFile; // the string table directly after the header body
    } cases[] = {
        {"boxes on one pair", {shape(Kind::Box), shape(Kind::Ellipse)}, 21, true},
        {"a box and a text", {shape(Kind::Box), shape(Kind::Text)}, 21, false},
        {"boxes, then one on another pair", {shape(Kind::Box), shape(Kind::Box), changed(shape(Kind::Box), [](auto& s) {
             // The first two boxes fit the compact form, and only the third, on layer 7 instead of
             // 1, rules it out. The save has to give up the boxes it has gathered and still write
             // all three.
             s.layer = 7;
         })},
            21, false},
        {"no shapes", {}, 18, false},
    };
    for (const auto& c : cases) {
        oa::OaWriteDatabase w = writer();
        ASSERT_TRUE(w.saveLayoutDesignWithShapes(path, "top", c.shapes, {}, {})) << w.error().toStdString();
        const QByteArray image = readAll(path);
        // The save gathers the boxes as it checks the shapes; it writes what
        // the image builder builds from the same shapes.
        EXPECT_EQ(image, oa::buildShapesDesignImage("top", c.shapes, kClock, false)) << c.name;
        EXPECT_EQ(tocIds(image).size(), c.tocEntries) << c.name;
        // A second array of 64-bit values follows the ids, and its element 12 is the string
        // table's offset. With 21 entries that is read at byte 24 + 8 * 33 = 288, with 18 at byte
        // 264. The compact form puts the table at 4540, the general one four bytes later.
        EXPECT_EQ(u64At(image, 24 + 8 * (c.tocEntries + 12)), c.boxFile ? 4540u : 4544u) << c.name;
        oa::OaDatabase db;
        ASSERT_TRUE(db.load(path)) << c.name << db.error().toStdString();
        // The cell name is the first string in both forms, so it must be found at offset 0 of the
        // table.
        EXPECT_EQ(db.strings().text(0), "top") << c.name;
    }
    // A cell property file (properties only) takes the general file; so do
    // boxes on one pair with one property.
    oa::WriteConnectivity props;
    props.props.append(oa::WritePropRecord());
    props.props.last().name = QStringLiteral("a");
    for (const auto& shapes : {QList<WriteShapeRecord>{}, QList<WriteShapeRecord>{shape(Kind::Box)}}) {
        oa::OaWriteDatabase w = writer();
        ASSERT_TRUE(w.saveLayoutDesignWithShapes(dir.filePath("data.dm"), "data", shapes, {}, props));
        const QByteArray image = readAll(dir.filePath("data.dm"));
        EXPECT_TRUE(tocIds(image).contains(12));
        // The number of entries is taken from the file, because properties add ids to the table of
        // contents. The offset is the general form's even for the single box, which without the
        // property would have taken the compact form.
        EXPECT_EQ(u64At(image, 24 + 8 * (tocIds(image).size() + 12)), 4544u);
    }
}

TEST(WriteDatabase, BoxesAndEmptyDesigns)
{
    QTemporaryDir dir;
    oa::OaWriteDatabase w = writer();
    // The layer 3 and purpose 1 are given once and hold for the whole list of boxes.
    ASSERT_TRUE(w.saveLayoutDesignWithBoxes(dir.filePath("b.oa"), "top", 3, 1, {{0, 0, 1000, 2000}}));
    oa::OaWriteDatabase same = writer();
    QList<WriteShapeRecord> one{shape(Kind::Box)};
    // shape() sets layer 1 and a box of 100 by 100, so all three values must be replaced before
    // the two files can be equal.
    one[0].layer = 3;
    one[0].purpose = 1;
    one[0].bbox = {0, 0, 1000, 2000};
    ASSERT_TRUE(same.saveLayoutDesignWithShapes(dir.filePath("s.oa"), "top", one));
    EXPECT_EQ(readAll(dir.filePath("b.oa")), readAll(dir.filePath("s.oa")));

    ASSERT_TRUE(w.saveEmptyLayoutDesign(dir.filePath("e.oa"), "empty"));
    const QByteArray empty = readAll(dir.filePath("e.oa"));
    EXPECT_EQ(tocIds(empty).size(), 18);
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(dir.filePath("e.oa"))) << db.error().toStdString();
    // With no shapes in the design, id 271 is left out of the table of contents altogether, not
    // listed as an empty entry.
    EXPECT_FALSE(tocIds(empty).contains(271));
}

TEST(WriteDatabase, SameRecordsAndClockGiveSameBytes)
{
    QTemporaryDir dir;
    QList<WriteShapeRecord> shapes;
    // Forty shapes go through the ten kinds four times and, as 7 and 3 share no factor, through
    // all 21 layer-purpose pairs. Shape 23, for example, has kind 3, layer 2, purpose 2 and the
    // text "23". Any order that changed from run to run while grouping them would show in the
    // bytes.
    for (int i = 0; i < 40; ++i) {
        WriteShapeRecord s = shape(quint8(i % 10), {{0, 0}, {10 * i, 0}, {10 * i, 5}});
        s.layer = i % 7;
        s.purpose = i % 3;
        s.text = QString::number(i);
        shapes.append(s);
    }
    oa::OaWriteDatabase a = writer();
    // Two writers, so that equal files cannot come from something one writer kept from its first
    // save.
    oa::OaWriteDatabase b = writer();
    ASSERT_TRUE(a.saveLayoutDesignWithShapes(dir.filePath("a.oa"), "top", shapes));
    ASSERT_TRUE(b.saveLayoutDesignWithShapes(dir.filePath("b.oa"), "top", shapes));
    EXPECT_EQ(readAll(dir.filePath("a.oa")), readAll(dir.filePath("b.oa")));
    const QByteArray image = readAll(dir.filePath("a.oa"));
    // The save time stands here as a 32-bit word, at byte 3232; the 64-bit one checked below is at
    // byte 3248.
    EXPECT_EQ(u32At(image, 3124 + 108), quint32(kClock));

    // Without a clock the save time is now.
    oa::OaWriteDatabase now;
    // Read before the save, so the stored time can be equal to it but never earlier, as long as
    // the system clock is not set back meanwhile.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    ASSERT_TRUE(now.saveEmptyLayoutDesign(dir.filePath("n.oa"), "top"));
    EXPECT_GE(u64At(readAll(dir.filePath("n.oa")), 3124 + 124), quint64(before));
}

TEST(WriteDatabase, FailedWritesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents");
    // Closing flushes the text to disk; until then the comparisons further down might find an
    // empty file.
    old.close();

    // A directory where the file should be, and a read-only directory.
    oa::OaWriteDatabase w = writer();
    ASSERT_TRUE(QDir(dir.path()).mkdir("taken"));
    EXPECT_FALSE(w.saveEmptyLayoutDesign(dir.filePath("taken"), "top"));
    EXPECT_EQ(w.error(), dir.filePath("taken") + " is not a regular file");

    // Permission bits do not hold root back, so under root the save would succeed and the checks
    // would fail.
    if (geteuid() != 0) { // root writes anywhere
        // The old file itself stays writable. The save fails because the directory takes no new
        // entries, which shows that it does not simply open the old file and write over it.
        ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_FALSE(w.saveEmptyLayoutDesign(path, "top"));
        EXPECT_TRUE(w.error().startsWith("cannot open " + path + " for writing: ")) << w.error().toStdString();
        EXPECT_EQ(readAll(path), QByteArray("old contents"));
        // Write permission has to come back, both for the saves below and for QTemporaryDir to
        // remove the directory at the end.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A directory that cannot be created.
    EXPECT_FALSE(w.saveEmptyLayoutDesign("/proc/no/such/dir/layout.oa", "top"));
    // Only the start is compared, since the rest is the system's own reason and may differ between
    // machines.
    EXPECT_TRUE(w.error().startsWith("cannot open /proc/no/such/dir/layout.oa for writing: "));

    // A full disk, made with a file-size limit.
    rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write call fails with an error that the writer can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // The string table alone starts at byte 4544 in this form, so no save can fit into 4096 bytes.
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is lifted, because the limit holds for
    // the whole process and would also hit test output written to a file.
    const bool saved4k = w.saveEmptyLayoutDesign(path, "top");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved4k);
    EXPECT_TRUE(w.error().startsWith("short write to " + path + ": ")) << w.error().toStdString();
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    // The directory "taken" is filtered out by QDir::Files. Anything else listed would be a
    // leftover of one of the failed saves.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"layout.oa"});

    // A compressed file carries its own schema revision.
    w.compress = true;
    EXPECT_TRUE(w.saveEmptyLayoutDesign(dir.filePath("z.oa"), "top")) << w.error().toStdString();
    // The upper 16 bits of the word at byte 4 hold the revision, 100 for a compressed file.
    EXPECT_EQ(u32At(readAll(dir.filePath("z.oa")), 4) >> 16, 100u);

    // A later success clears the error and replaces the file.
    w.compress = false;
    EXPECT_TRUE(w.saveEmptyLayoutDesign(path, "top"));
    EXPECT_TRUE(w.error().isEmpty());
    EXPECT_EQ(u32At(readAll(path), 0), 0x01234567u);
}

TEST(WriteDatabase, ReplacedFilesReadBackAsBuilt)
{
    // Each save replaces the one before; the larger files are written in
    // several pieces.
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    // The order matters: a large file over a large one, then a small one over that, where bytes
    // left from the longer file would show. The shift moves the boxes in x, so the content differs
    // from the file before as well as the length.
    const struct {
        const char* name;
        int boxes;
        qint32 shift;
    } cases[] = {
        {"a file of several pieces", 700000, 0},
        {"another such file over it", 650000, 3},
        {"a small file over that", 10, 5},
    };
    for (const auto& c : cases) {
        QList<oa::WriteBoxRecord> boxes;
        oa::CompactBoxes compact(c.boxes);
        for (int i = 0; i < c.boxes; ++i) {
            // Lays the boxes out in rows of 1000, 20 units apart, each 10 by 5, so none overlap.
            // With a shift of 3, box 1234 starts at x = 234 * 20 + 3 = 4683 and y = 20.
            const qint32 x = (i % 1000) * 20 + c.shift, y = (i / 1000) * 20;
            boxes.append({x, y, x + 10, y + 5});
            // The same layer 3 and purpose 1 as in the save below; the two lists must agree box by
            // box and in order for the images to match.
            compact.add(3, 1, {x, y, x + 10, y + 5}, oa::CompactBoxes::kBoxType);
        }
        oa::OaWriteDatabase w = writer();
        ASSERT_TRUE(w.saveLayoutDesignWithBoxes(path, "top", 3, 1, boxes)) << c.name << w.error().toStdString();
        // The image builder takes over the compact boxes, which is why they are built anew for
        // each case.
        EXPECT_EQ(readAll(path), oa::buildBoxDesignImage("top", std::move(compact), kClock, false)) << c.name;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"layout.oa"});
}

TEST(WriteDatabase, ForkedChildReplacesFilesAndExits)
{
    // Replacing a large file starts the thread that closes replaced files;
    // a forked child has its handle but not the thread, and must still
    // save over the file and leave.
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    QList<oa::WriteBoxRecord> boxes;
    for (int i = 0; i < 700000; ++i)
        boxes.append({(i % 1000) * 20, (i / 1000) * 20, (i % 1000) * 20 + 10, (i / 1000) * 20 + 5});
    // The first save creates the file and the second replaces it, and it is the replacing that
    // brings the closing thread into being in this process.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(writer().saveLayoutDesignWithBoxes(path, "top", 3, 1, boxes));
    // Time for the thread to close the file and wait on its condition, as
    // it does between saves: the state a child is most often forked in.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The statement runs in a child process, and the parent checks its exit code: 0 if the save
    // succeeded, 1 if not. Leaving through std::exit runs the destructors of static objects, so a
    // child that waited there for a thread it does not have would hang instead of exiting.
    EXPECT_EXIT(
        {
            const bool saved = writer().saveLayoutDesignWithBoxes(path, "top", 3, 1, boxes);
            std::exit(saved ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(WriteDatabase, RefusedValuesKeepTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    oa::OaWriteDatabase w = writer();
    ASSERT_TRUE(w.saveLayoutDesignWithShapes(path, "top", {shape(Kind::Box)}, {}));
    const QByteArray before = readAll(path);
    WriteShapeRecord offLayer = shape(Kind::Box);
    offLayer.layer = -1;
    // The path comes first and is valid, so the bad layer is met in the general shapes' pass,
    // after one shape was accepted. The refusal must still come before the file is touched.
    EXPECT_FALSE(w.saveLayoutDesignWithShapes(path, "top", {shape(Kind::Path, {{0, 0}, {5, 0}}), offLayer}, {}));
    EXPECT_EQ(w.error(), "shape 1 has layer -1, which cannot be stored (layers are 0 and above)");
    EXPECT_EQ(readAll(path), before);
}

// Reserved purposes (below 0) are stored as their codes and read back so, in
// both file forms; purpose 0 is a purpose of its own.
TEST(WriteDatabase, ReservedPurposesReadBackAsStored)
{
    QTemporaryDir dir;
    struct Pair {
        qint32 purpose;
        quint32 readPurpose;
        bool reserved;
        quint8 code;
    };
    // The code is 21 plus the purpose: -1 gives 20, -2 gives 19 and -20, the lowest allowed, gives
    // 1. A reserved purpose reads back as purpose 0, so the reserved flag is what tells it from a
    // real purpose 0.
    const Pair pairs[] = {{-1, 0, true, 20}, {-2, 0, true, 19}, {-20, 0, true, 1}, {0, 0, false, 0}, {7, 7, false, 0}};
    // The form names both the file and the failure messages. A failed ASSERT leaves only this
    // lambda, so the test goes on with the next set of shapes.
    auto check = [&](const QList<WriteShapeRecord>& shapes, const char* form) {
        const QString path = dir.filePath(QString::fromLatin1(form) + ".oa");
        oa::OaWriteDatabase w = writer();
        ASSERT_TRUE(w.saveLayoutDesignWithShapes(path, "top", shapes, {})) << w.error().toStdString();
        oa::OaDatabase db;
        ASSERT_TRUE(db.load(path));
        ASSERT_EQ(db.shapes().size(), shapes.size()) << form;
        for (qsizetype i = 0; i < shapes.size(); ++i) {
            // The result is dereferenced without a look at the end, so each purpose passed in must
            // have a row in pairs.
            const Pair& p = *std::find_if(std::begin(pairs), std::end(pairs),
                [&](const Pair& q) { return q.purpose == shapes[i].purpose; });
            const oa::ShapeRecord s = db.shapes()[i].toRecord();
            EXPECT_EQ(s.purpose, p.readPurpose) << form << " purpose " << p.purpose;
            EXPECT_EQ(s.reservedPurpose, p.reserved) << form << " purpose " << p.purpose;
            EXPECT_EQ(s.reservedCode, p.code) << form << " purpose " << p.purpose;
        }
    };
    for (const Pair& p : pairs) {
        WriteShapeRecord box = shape(Kind::Box);
        box.purpose = p.purpose;
        // Two equal boxes share one layer-purpose pair and so take the compact form; each round
        // writes over the same file.
        check({box, box}, "one pair of boxes");
    }
    QList<WriteShapeRecord> mixed;
    for (const Pair& p : pairs) {
        WriteShapeRecord path = shape(Kind::Path, {{0, 0}, {50, 0}});
        path.purpose = p.purpose;
        mixed << path;
    }
    // Paths never fit the compact form, so this covers the general one, with all five purposes in
    // a single file. Shapes are matched by position, so they must also read back in the order they
    // were given.
    check(mixed, "several pairs");
}

TEST(WriteDatabase, ConnectivityMovesOut)
{
    oa::WriteConnectivity c;
    c.nets.append(oa::WriteNetRecord{"a"});
    // With a net and a property both set, the source counts as empty afterwards only if the move
    // clears more than one of its lists.
    c.props.append(oa::WritePropRecord{});
    oa::WriteConnectivity moved(std::move(c));
    EXPECT_EQ(moved.nets.size(), 1);
    EXPECT_TRUE(c.isEmpty()); // NOLINT(bugprone-use-after-move): moving leaves it empty
}

} // namespace
