// Designs with connectivity, instances and properties written and read back
// through the reader, and the tables' own bytes where the reader cannot say.

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oawritecompress.h"
#include "oawritedatabase.h"
#include "oawritedesign.h"
#include "oawritedesigntables.h"
#include "writetestutil.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace writetest;
using oa::WriteInstRecord;
using oa::WritePropRecord;
using oa::WriteShapeRecord;

namespace {

constexpr qint64 kClock = 1762420002;

QByteArray image(const QString& cell, const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& insts,
    const oa::WriteConnectivity& c, bool compress = false)
{
    return oa::buildGeneralDesignImage(cell, shapes, insts, c, kClock, compress);
}

WriteInstRecord inst(const QString& name, const QString& cell, oa::ObjPoint origin = {}, quint8 orientation = 0)
{
    WriteInstRecord i;
    i.name = name;
    i.library = "analogLib";
    i.cell = cell;
    i.view = "symbol";
    i.origin = origin;
    i.orientation = orientation;
    return i;
}

WriteShapeRecord wire(QList<oa::ObjPoint> points, qint32 net)
{
    WriteShapeRecord s;
    s.kind = oa::WriteShapeKind::Path;
    s.layer = 228;
    s.points = std::move(points);
    s.netIndex = net;
    return s;
}

// The bytes of the table `dataId` of a written file, through its table of
// contents (a count at 20, then ids, offsets and sizes).
QByteArray tableOf(const QByteArray& file, quint64 dataId)
{
    const quint32 count = u32At(file, 20);
    for (quint32 i = 0; i < count; ++i)
        if (u64At(file, 24 + 8 * i) == dataId)
            return file.mid(qint64(u64At(file, 24 + 8 * (count + i))), qint64(u64At(file, 24 + 8 * (2 * count + i))));
    return {};
}

// A schematic with every kind of connectivity record and property.
struct Schematic {
    QList<WriteShapeRecord> shapes;
    QList<WriteInstRecord> insts;
    oa::WriteConnectivity c;

    Schematic()
    {
        c.nets = {{"A"}, {""}, {"vdd!", 3, 1, 1}, {"D<3>", 3, 7}, {"D<4>", 1, 0}, {"gnd!", 3, 2, 1}};
        for (quint8 type = 0; type <= 6; ++type)
            c.terms.append({QStringLiteral("T%1").arg(type), 3, type, type % 2 ? 3 : -1});
        c.terms.append({"", 3, 2, 0});
        c.pins = {{"T0", 0}, {"top", 1}, {"", 2}, {"P7", 7}, {"loose", -1}};
        insts = {inst("M0", "nmos", {100, 200}, 1), inst("", "pmos", {-300, 50}, 6), inst("M2", "nmos", {0, -40})};
        c.instTerms = {{0, 0, -1, 0, false, {}}, {1, 3, 2, 0, false, {}}, {2, 0, 0, 0, false, {}}, {1, -1, -1, 0, false, {}},
                       {2, 0, -1, 0, false, {}}};
        WritePropRecord i = prop("m", oa::WritePropType::Integer, 18, 1);
        i.intValue = -7;
        WritePropRecord s = prop("model", oa::WritePropType::String, 18, 3);
        s.stringValue = "nch";
        WritePropRecord d = prop("w", oa::WritePropType::Double, 18, 1);
        d.doubleValue = 1.5e-6;
        WritePropRecord b = prop("bus", oa::WritePropType::Boolean, 26, 2);
        b.boolValue = 1;
        WritePropRecord e = prop("note", oa::WritePropType::String);
        WritePropRecord f = prop("visible", oa::WritePropType::Boolean);
        WritePropRecord g = prop("lastSaved", oa::WritePropType::Double);
        g.doubleValue = -2.5;
        c.props = {i, s, d, b, e, f, g};
        c.boundaries = {{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}};
        shapes = {wire({{0, 0}, {100, 0}}, 0), wire({{0, 0}, {0, 100}}, 3)};
        WriteShapeRecord pin;
        pin.layer = 229;
        pin.bbox = {-5, -5, 5, 5};
        pin.pinIndex = 1;
        shapes.append(pin);
    }
};

TEST(WriteDesign, SchematicReadsBack)
{
    const Schematic s;
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image("top", s.shapes, s.insts, s.c)));

    const QList<oa::NetRecord>& nets = db.nets();
    ASSERT_EQ(nets.size(), s.c.nets.size());
    for (qsizetype i = 0; i < nets.size(); ++i) {
        const oa::WriteNetRecord& w = s.c.nets[i];
        EXPECT_EQ(db.text(nets[i].name), w.name.isEmpty() ? QStringLiteral("N__%1").arg(i + 1) : w.name) << i;
        EXPECT_EQ(nets[i].subType, w.flags & 3) << i;
        EXPECT_EQ(nets[i].sigType, (w.flags & 3) == 3 ? w.sigType : 0) << i;
        EXPECT_EQ(nets[i].isGlobal, w.isGlobal != 0) << i;
        EXPECT_TRUE(nets[i].inBlock && nets[i].inModule) << i << ": nets of the top block, as in real designs";
    }
    EXPECT_EQ(nets[0].firstTerm, 7u); // the unnamed terminal, the first on net A
    EXPECT_EQ(nets[3].firstTerm, 1u);
    EXPECT_EQ(nets[1].firstTerm, oa::kNoRef);

    const QList<oa::TermRecord>& terms = db.terms();
    ASSERT_EQ(terms.size(), s.c.terms.size());
    for (qsizetype i = 0; i < terms.size(); ++i) {
        const oa::WriteTermRecord& w = s.c.terms[i];
        EXPECT_EQ(db.text(terms[i].name), w.name.isEmpty() ? QStringLiteral("T__%1").arg(i + 1) : w.name) << i;
        EXPECT_EQ(terms[i].termType, w.termType) << i;
        EXPECT_EQ(terms[i].subType, 3) << i;
    }

    const QList<oa::PinRecord>& pins = db.pins();
    ASSERT_EQ(pins.size(), s.c.pins.size());
    for (qsizetype i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins[i].name, s.c.pins[i].name) << i; // "top" is the cell's own name
        EXPECT_EQ(pins[i].term, quint32(s.c.pins[i].termIndex)) << i;
    }

    const QList<oa::InstTermRecord>& instTerms = db.instTerms();
    ASSERT_EQ(instTerms.size(), s.c.instTerms.size());
    for (qsizetype i = 0; i < instTerms.size(); ++i) {
        const oa::WriteInstTermRecord& w = s.c.instTerms[i];
        EXPECT_EQ(instTerms[i].inst, quint32(w.instIndex)) << i;
        EXPECT_EQ(instTerms[i].net, w.netIndex < 0 ? oa::kNoRef : quint32(w.netIndex) + 1) << i;
        EXPECT_EQ(instTerms[i].term, quint32(w.termIndex)) << i;
        EXPECT_TRUE(instTerms[i].inBlock) << i;
    }

    const QList<oa::PropRecord>& props = db.props();
    const QStringList values{"-7", "\"nch\"", "1.5e-06", "true", "\"\"", "false", "-2.5"};
    ASSERT_EQ(props.size(), s.c.props.size());
    for (qsizetype i = 0; i < props.size(); ++i) {
        const WritePropRecord& w = s.c.props[i];
        EXPECT_EQ(db.text(props[i].name), w.name) << i;
        EXPECT_EQ(props[i].subType, w.valueType) << i;
        EXPECT_EQ(db.text(props[i].value), values[i]) << i;
        // The reader gives the owner's row, counted from 0.
        EXPECT_EQ(props[i].ownerIndex, w.ownerIndex < 0 ? oa::kNoRef : quint32(w.ownerIndex - 1)) << i;
        EXPECT_EQ(props[i].ownerType, quint32(w.ownerKind)) << i;
    }

    ASSERT_EQ(db.boundaries().size(), 1);
    EXPECT_TRUE(oa::isPrBoundary(db.boundaries()[0]));
    EXPECT_EQ(db.boundaries()[0].bbox, (oa::ObjBox{0, 0, 1000, 500}));

    const oa::InstanceList& insts = db.instances();
    ASSERT_EQ(insts.size(), s.insts.size());
    for (qsizetype i = 0; i < insts.size(); ++i) {
        EXPECT_EQ(insts[i].name(), s.insts[i].name.isEmpty() ? QStringLiteral("I__%1").arg(i) : s.insts[i].name);
        EXPECT_EQ(insts[i].cellName(), s.insts[i].cell) << i;
        EXPECT_EQ(insts[i].origin(), s.insts[i].origin) << i;
        EXPECT_EQ(insts[i].orientation(), s.insts[i].orientation) << i;
    }

    const QList<oa::ShapeRecord> shapes = oatest::shapeRecords(db.shapes());
    ASSERT_EQ(shapes.size(), 3);
    EXPECT_EQ(shapes[0].net, 1);
    EXPECT_EQ(shapes[1].net, 4);
    EXPECT_EQ(shapes[2].pin, 2);
}

} // namespace

namespace {

// n scalar instances of m masters (instance k of master k mod m), every
// orientation, every third unnamed.
QList<WriteInstRecord> scalars(int n, int masters)
{
    QList<WriteInstRecord> out;
    for (int k = 0; k < n; ++k)
        out.append(inst(k % 3 == 1 ? QString() : QStringLiteral("I%1").arg(k), QStringLiteral("cell%1").arg(k % masters),
            {k * 37 - 500, -k * 11}, quint8(k % 8)));
    return out;
}

// n instances `make(k)` makes, named apart.
template <typename Make>
QList<WriteInstRecord> many(int n, Make make)
{
    QList<WriteInstRecord> out;
    for (int k = 0; k < n; ++k) {
        out.append(make(k));
        out.last().name = QStringLiteral("M%1").arg(k);
    }
    return out;
}

WriteInstRecord array(qint32 rows, qint32 columns)
{
    WriteInstRecord a = inst("A0", "res", {10, 20}, 2);
    a.kind = oa::WriteInstKind::Array;
    a.dx = 300;
    a.dy = -150;
    a.rows = rows;
    a.columns = columns;
    return a;
}

WriteInstRecord vector(const QString& base, qint32 from, qint32 to)
{
    WriteInstRecord v = inst(base, "inv", {0, 70}, 4);
    v.kind = oa::WriteInstKind::Vector;
    v.baseName = base;
    v.bitFrom = from;
    v.bitTo = to;
    return v;
}

WriteInstRecord bit(const QString& base, qint32 b, oa::ObjPoint origin)
{
    WriteInstRecord v = inst(base, "inv", origin, 7);
    v.kind = oa::WriteInstKind::VectorBit;
    v.baseName = base;
    v.bit = b;
    return v;
}

// A boundary's outline reads back point for point, with shapes around it or
// alone, whatever the order of its corners.
// Instance terminals that name their terminal keep it in their instance's
// header, as the kit does, so they read back named without the master; a
// master one of whose instance terminals names none keeps master rows.
// The kit ties instance terminals together only by lists: the instance's
// first one in the Inst table, the net's first in the Net table, and in each
// row the next of the same instance and the next on the same net, stored
// relative to the row (forward 01, back 11, the distance above; 2 ends the
// list). A new instance terminal goes to the front of both lists, so every
// list starts at its highest row and steps back. No row names its instance.
// Each net's signal type in a plain index list (member 772), where the kit
// keeps one: with only signal nets, the list every kit file holds, with no
// entries.
TEST(WriteDesign, NetSignalTypesInAPlainList)
{
    struct Case {
        const char* name;
        QList<quint8> types;
        QByteArray column;
    };
    const Case cases[] = {
        {"signal nets only", {0, 0, 0}, words({0xC8000000u, 0})},
        {"power, signal, clock", {1, 0, 3}, words({0xC8000000u, 1}) + hex("01000300")},
    };
    for (const Case& c : cases) {
        oa::WriteConnectivity conn;
        for (quint8 type : c.types)
            conn.nets.append({QStringLiteral("n%1").arg(conn.nets.size()), 3, type});
        const QByteArray file = image("top", {}, {}, conn);
        const NestedTable nets = parseNestedTable(tableOf(file, 257), 0, true);
        EXPECT_EQ(spaced(nets.member(772)), spaced(c.column)) << c.name;
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(file)) << c.name;
        QList<quint8> read;
        for (const oa::NetRecord& net : db.nets())
            read << net.sigType;
        EXPECT_EQ(read, c.types) << c.name;
    }
}

TEST(WriteDesign, InstanceTerminalsListedAsTheKitListsThem)
{
    const Schematic s; // instance terminals (instance, net): (0,0) (1,3) (2,0) (1,none) (2,0)
    const QByteArray file = image("top", s.shapes, s.insts, s.c);
    const NestedTable instTerms = parseNestedTable(tableOf(file, 265), 0, true);
    const NestedTable nets = parseNestedTable(tableOf(file, 257), 0, true);
    const NestedTable insts = parseNestedTable(tableOf(file, 263), 0, true);
    const QByteArray list = words({0xC8000000u, 1});
    const quint32 end = 0x02, back2 = 0x0B;
    const auto entries = [](std::initializer_list<quint8> values) {
        QByteArray bytes;
        for (quint8 v : values)
            bytes.append(char(v));
        return bytes + QByteArray((4 - bytes.size() % 4) % 4, '\0');
    };
    EXPECT_EQ(instTerms.member(769), list + entries({end, end, back2, end, back2})) << "next on the same net";
    EXPECT_EQ(instTerms.member(772), list + entries({end, end, end, back2, back2})) << "next of the same instance";
    EXPECT_FALSE(instTerms.has(770));
    EXPECT_FALSE(instTerms.has(771)) << "no row names its instance";
    // First rows plus one: net 0 starts at row 4, net 3 at row 1; instance 0
    // at row 0, 1 at row 3, 2 at row 4.
    EXPECT_EQ(nets.member(771), list + entries({5, 0, 0, 2, 0, 0}));
    EXPECT_EQ(insts.member(1025), list + entries({1, 4, 5, 0, 0, 0, 0, 0}));
}

TEST(WriteDesign, InstanceTerminalNamesReadBackFromTheirHeader)
{
    const QList<WriteInstRecord> insts = {inst("M0", "nmos"), inst("M1", "nmos"), inst("R0", "res")};
    oa::WriteConnectivity c;
    c.nets = {{"a"}, {"b"}, {"d<0>"}};
    c.instTerms = {{0, 0, 3, 0, false, "G"}, {0, 1, -1, 0, false, "D"}, {1, 2, 1, 0, false, "D"}, {1, 1, 0, 0, false, "S<1:0>"},
        {2, 0, 1, 0, false, ""}, {2, 1, 0, 0, false, "A"}};
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image("top", {}, insts, c)));
    const QList<oa::InstTermRecord>& read = db.instTerms();
    ASSERT_EQ(read.size(), c.instTerms.size());
    const QStringList names{"G", "D", "D", "S<1:0>", "", ""};
    const QList<quint32> terms{0, 1, 1, 2, 1, 0}; // positions among nmos's names; res's master rows
    for (qsizetype i = 0; i < read.size(); ++i) {
        EXPECT_EQ(read[i].inst, quint32(c.instTerms[i].instIndex)) << i;
        EXPECT_EQ(db.text(read[i].termName), names[i]) << i;
        EXPECT_EQ(read[i].term, terms[i]) << i;
    }
}

// The header keeps, before its terminal names, one more than the instance
// terminals naming each, as the kit counts them, at the width they need.
TEST(WriteDesign, HeaderCountsTheUsesOfEachTerminalName)
{
    struct Case {
        const char* name;
        int instances;
        QStringList namedPerInstance;
        QByteArray uses;
    };
    const Case cases[] = {
        {"one instance", 1, {"G", "D"}, hex("01000000 02020000")},
        {"three instances, one name twice", 3, {"G", "D", "G"}, hex("01000000 07040000")},
        {"past one byte", 300, {"G"}, hex("02000000 2D010000")},
    };
    for (const Case& c : cases) {
        QList<WriteInstRecord> insts;
        oa::WriteConnectivity conn;
        conn.nets = {{"a"}};
        for (int i = 0; i < c.instances; ++i) {
            insts.append(inst(QStringLiteral("M%1").arg(i), "nmos"));
            for (const QString& term : c.namedPerInstance)
                conn.instTerms.append({i, 0, -1, 0, false, term});
        }
        const NestedTable headers = parseNestedTable(tableOf(image("top", {}, insts, conn), 261), 0, true);
        EXPECT_EQ(spaced(headers.member(1287).left(8)), spaced(c.uses)) << c.name;
    }
}

TEST(WriteDesign, BoundaryOutlinesReadBack)
{
    using Outline = QList<oa::ObjPoint>;
    WriteShapeRecord box;
    box.layer = 1;
    box.bbox = {0, 0, 10, 10};
    WriteShapeRecord polygon;
    polygon.kind = oa::WriteShapeKind::Polygon;
    polygon.layer = 2;
    polygon.points = {{0, 0}, {40, 0}, {40, 30}};
    const struct {
        const char* name;
        Outline outline;
        QList<WriteShapeRecord> shapes;
    } cases[] = {
        {"a rectangle from its lower left corner", {{-100, -200}, {-100, 1300}, {500, 1300}, {500, -200}}, {box}},
        {"a rectangle the other way round", {{500, -200}, {500, 1300}, {-100, 1300}, {-100, -200}}, {box, polygon}},
        {"an L shape", {{0, 0}, {0, 600}, {300, 600}, {300, 300}, {700, 300}, {700, 0}}, {polygon}},
        {"a triangle, no shapes", {{0, 0}, {1000, 0}, {0, 500}}, {}},
    };
    for (const auto& c : cases) {
        oa::WriteConnectivity connectivity;
        connectivity.boundaries = {c.outline};
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(image("cell", c.shapes, {}, connectivity))) << c.name;
        ASSERT_TRUE(db.hasPrBoundary()) << c.name;
        EXPECT_EQ(oa::boundaryPolygon(db.prBoundary()), c.outline) << c.name;
        EXPECT_EQ(db.shapes().size(), c.shapes.size()) << c.name;
    }
}

TEST(WriteDesign, InstancesReadBack)
{
    const struct {
        const char* name;
        QList<WriteInstRecord> insts;
    } cases[] = {
        {"one named scalar", {inst("I0", "nmos", {-5, 7}, 3)}},
        {"one unnamed scalar", {inst("", "nmos", {100, 200})}},
        {"an array", {array(4, 0)}},
        {"a vector", {vector("D", 0, 3)}},
        {"a vector bit", {bit("D", 2, {0, 0})}},
        {"vectors, bits and scalars", {vector("D", 0, 3), inst("X", "nmos"), bit("D", 7, {5, 5}), bit("E", 1, {0, 9}),
                                          array(2, 3), vector("", 4, 2)}},
        // Without vectors, arrays still find their sub-table rows.
        {"arrays after scalars", scalars(5, 2) + QList<WriteInstRecord>{array(2, 3), inst("X", "nmos"), array(7, 1)}},
        // Each array's counts beside the next one's.
        {"eight arrays", {array(1, 2), array(2, 3), array(3, 4), array(4, 5), array(5, 6), array(6, 7), array(7, 8),
                             array(8, 9)}},
        {"ranges both ways", {vector("U", 0, 3), vector("W", 7, 4)}},
        {"two masters", scalars(2, 2)},
        {"80 masters", scalars(160, 80)},
        {"129 masters", scalars(129, 129)},
        {"9 instances", scalars(9, 1)},
        {"1000 instances", scalars(1000, 3)},
        // Master names at pool offsets below the name table's row count.
        {"names before masters", scalars(40, 2)},
        // Sub-tables of many rows, each the Inst table's last column, and
        // their own last columns far longer than a few words.
        {"300 arrays", many(300, [](int k) { return array(1 + k % 7, 1 + k % 5); })},
        {"arrays behind 1000 scalars", scalars(1000, 3) + many(40, [](int k) { return array(2, 1 + k); })},
        {"300 vectors", many(300, [](int k) { return vector(QStringLiteral("V%1").arg(k), k, 2 * k + 1); })},
        {"300 bits", many(300, [](int k) { return bit(QStringLiteral("B%1").arg(k / 2), k, {k, 0}); })},
    };
    for (const auto& c : cases) {
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(image("top", {}, c.insts, {}))) << c.name;
        const oa::InstanceList& read = db.instances();
        ASSERT_EQ(read.size(), c.insts.size()) << c.name;
        // Vector instances and bits name their definition by its id.
        db.decode(oa::TableKind::Net); // the definitions come with the table group
        QHash<qint32, QString> vectorNames;
        for (const oa::VectorInstDefRecord& def : db.state().tables.vectorInstDefs)
            vectorNames.insert(qint32(def.index), def.name);
        for (qsizetype k = 0; k < read.size(); ++k) {
            const WriteInstRecord& w = c.insts[k];
            const oa::InstanceView r = read[k];
            const QString where = QStringLiteral("%1, instance %2").arg(c.name).arg(k);
            EXPECT_EQ(r.name(), w.name.isEmpty() ? QStringLiteral("I__%1").arg(k) : w.name) << where.toStdString();
            EXPECT_EQ(r.libName() + '/' + r.cellName() + '/' + r.viewName(), w.library + '/' + w.cell + '/' + w.view)
                << where.toStdString();
            EXPECT_EQ(r.origin(), w.origin) << where.toStdString();
            EXPECT_EQ(r.orientation(), w.orientation) << where.toStdString();
            const quint8 subTypes[] = {1, 0, 2, 3};
            EXPECT_EQ(r.subType(), subTypes[w.kind]) << where.toStdString();
            if (w.kind == oa::WriteInstKind::Array) {
                EXPECT_EQ(r.dx(), w.dx) << where.toStdString();
                EXPECT_EQ(r.dy(), w.dy) << where.toStdString();
                EXPECT_EQ(r.rows(), quint32(w.rows ? w.rows : 1)) << where.toStdString();
                EXPECT_EQ(r.cols(), quint32(w.columns ? w.columns : 1)) << where.toStdString();
            }
            if (w.kind == oa::WriteInstKind::Vector || w.kind == oa::WriteInstKind::VectorBit) {
                EXPECT_EQ(vectorNames.value(r.vectorDefIndex()),
                          !w.baseName.isEmpty() ? w.baseName : !w.name.isEmpty() ? w.name : QStringLiteral("V"))
                    << where.toStdString();
            }
            if (w.kind == oa::WriteInstKind::Vector) {
                EXPECT_EQ(r.vectorStart(), w.bitFrom) << where.toStdString();
                EXPECT_EQ(r.vectorStop(), w.bitTo) << where.toStdString();
            } else if (w.kind == oa::WriteInstKind::VectorBit) {
                EXPECT_EQ(r.vectorBit(), w.bit) << where.toStdString();
            }
        }
    }
}

} // namespace

namespace {

// Every instance set is written by the general tables: one scalar, one
// master, two masters alike.
TEST(WriteDesign, InstanceTablesOfEverySetAlike)
{
    const QList<WriteInstRecord> sets[] = {{inst("I0", "nmos")}, scalars(3, 1), scalars(5, 2)};
    for (const QList<WriteInstRecord>& insts : sets) {
        const NestedTable table = parseNestedTable(tableOf(image("top", {}, insts, {}), 263));
        EXPECT_EQ(table.ids(), (QList<quint64>{1, 2, 3, 4, 768, 769, 1031, 259, 1024}));
        EXPECT_EQ(table.rows(), quint32(insts.size()));
    }
}

} // namespace

namespace {

TEST(WriteCompression, ReadsBackAsTheUncompressedFile)
{
    const Schematic s;
    const QByteArray plain = image("top", s.shapes, s.insts, s.c);
    const QByteArray packed = image("top", s.shapes, s.insts, s.c, true);
    EXPECT_LT(packed.size(), plain.size() / 2);
    EXPECT_EQ(u32At(packed, 4) >> 16, 100u);
    oa::OaDatabase a, b;
    ASSERT_TRUE(a.loadData(plain));
    ASSERT_TRUE(b.loadData(packed)) << b.error().toStdString();
    const oa::DumpOptions tables{false, false, true, false};
    // The dumps differ in their file lines, header and the map's size, not in
    // the tables or records; the sections compression keeps outside the body
    // are no tables.
    auto body = [&](const oa::OaDatabase& db) {
        const QString dump = db.dumpText(tables);
        return dump.mid(dump.indexOf("Object table blocks")).split('\n');
    };
    EXPECT_EQ(body(b), body(a));
    EXPECT_EQ(b.objectTables().size(), a.objectTables().size());
    EXPECT_EQ(b.nets().size(), s.c.nets.size());
    EXPECT_EQ(b.instances().size(), s.insts.size());
}

TEST(WriteCompression, Errors)
{
    const QByteArray good = image("top", {}, {}, {});
    const qint64 n = u32At(good, 20);
    auto withWord = [&](qint64 at, quint64 value, int bytes) {
        QByteArray b = good;
        for (int i = 0; i < bytes; ++i)
            b[at + i] = char(value >> (8 * i));
        return b;
    };
    auto entry = [&](quint64 id) {
        for (qint64 i = 0; i < n; ++i)
            if (u64At(good, 24 + 8 * i) == id)
                return i;
        return qint64(-1);
    };
    const qint64 header = entry(1), eod = entry(40);
    const struct {
        const char* name;
        QByteArray image;
        QString error;
    } cases[] = {
        {"23 bytes", good.left(23), "buffer too small to compress"},
        {"no entries", withWord(20, 0, 4), "cannot parse TOC for compression"},
        {"more entries than slots", withWord(20, 200, 4), "cannot parse TOC for compression"},
        {"TOC past the end", good.left(24 + 24 * n - 1), "TOC overruns buffer"},
        {"no header", withWord(24 + 8 * header, 99, 8), "missing header section"},
        {"header of size 0", withWord(24 + 8 * (2 * n + header), 0, 8), "missing header section"},
        {"header of 1411 bytes", withWord(24 + 8 * (2 * n + header), 1411, 8),
            "header too small for DataTblMap/DM4 extract"},
        {"header past the end", withWord(24 + 8 * (n + header), quint64(good.size()) - 100, 8),
            "header runs past end of buffer"},
        {"no end marker", withWord(24 + 8 * eod, 99, 8), "missing or invalid EOD for compression"},
        {"end marker at 0", withWord(24 + 8 * (n + eod), 0, 8), "missing or invalid EOD for compression"},
        {"end marker past the end", withWord(24 + 8 * (n + eod), quint64(good.size()) - 2, 8),
            "missing or invalid EOD for compression"},
    };
    for (const auto& c : cases) {
        QByteArray b = c.image;
        QString error = "old";
        EXPECT_FALSE(oa::compressWholeDatabaseBuffer(b, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(b, c.image) << c.name;
    }
    // A header of exactly 1412 bytes is enough.
    QByteArray b = withWord(24 + 8 * (2 * n + header), 1412, 8);
    QString error = "old";
    EXPECT_TRUE(oa::compressWholeDatabaseBuffer(b, error));
    EXPECT_TRUE(error.isEmpty());
    // Entries at all ones stay there; the header entry shrinks to the slim header.
    EXPECT_EQ(u64At(b, 24 + 8 * (n + entry(37))), ~quint64(0));
    EXPECT_EQ(u64At(b, 24 + 8 * (2 * n + header)), 484u);
    EXPECT_EQ(u32At(b, b.size() - 4), 0x01234567u);
}

} // namespace
