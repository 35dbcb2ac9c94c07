// The shape tables: general shapes, their layer-purpose and layer header
// tables, and the multi-pair box encoding.

#include "oawriteshapes.h"
#include "oawritetemplates.h"
#include "writetestutil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace writetest;
using oa::WriteShapeRecord;
namespace Kind = oa::WriteShapeKind;

namespace {

WriteShapeRecord box(qint32 layer, qint32 purpose, oa::ObjBox b = {0, 0, 10, 10}, quint8 kind = Kind::Box)
{
    WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    s.purpose = purpose;
    s.bbox = b;
    return s;
}

WriteShapeRecord pointShape(quint8 kind, qint32 layer, qint32 purpose, QList<oa::ObjPoint> points, qint32 width = 0,
    quint8 style = 0, qint32 begin = 0, qint32 end = 0)
{
    WriteShapeRecord s = box(layer, purpose, {}, kind);
    s.points = std::move(points);
    s.width = width;
    s.pathStyle = style;
    s.beginExt = begin;
    s.endExt = end;
    return s;
}

WriteShapeRecord text(qint32 layer, QString t, oa::ObjPoint origin = {0, 0})
{
    WriteShapeRecord s = box(layer, 0, {origin.x, origin.y, origin.x + 50, origin.y + 10}, Kind::Text);
    s.text = std::move(t);
    s.origin = origin;
    s.height = 10;
    return s;
}

struct Tables {
    NestedTable lpp, layers, shapes;
};

Tables general(const QList<WriteShapeRecord>& shapes)
{
    qsizetype texts = 0;
    for (const WriteShapeRecord& s : shapes)
        texts += s.kind == Kind::Text || s.kind == Kind::EvalText;
    QList<quint64> refs;
    for (qsizetype i = 0; i < texts; ++i)
        refs.append(8 * quint64(i + 1));
    oa::GeneralShapes t(shapes);
    oa::ByteWriter table;
    t.writeShapeTable(table, refs.constData(), true);
    return {parseNestedTable(t.lppHeaderTable()), parseNestedTable(t.layerHeaderTable()), parseNestedTable(table.take())};
}

// The 16-bit entries of a type column (between its 16-byte head and the tail).
QList<quint16> typeEntries(const QByteArray& column)
{
    QList<quint16> out;
    for (qsizetype at = 16; at + 292 < column.size(); at += 2)
        out.append(quint16(u32At(column, at) & 0xFFFF));
    return out;
}

TEST(WriteGeneralShapes, PairsInOrderOfFirstAppearance)
{
    const Tables t = general({box(5, 0, {0, 0, 10, 10}), box(6, 0, {100, 100, 110, 110}), box(5, 0, {-5, 20, 5, 30})});
    EXPECT_EQ(t.lpp.rows(), 2u);
    EXPECT_EQ(t.lpp.member(0x301).left(4), hex("06070000"));
    EXPECT_EQ(t.lpp.member(0x308).left(4), hex("03020000"));
    EXPECT_EQ(t.lpp.member(0x309).mid(8), words({quint32(-5), 0, 10, 30, 100, 100, 110}));
    EXPECT_EQ(t.lpp.member(0x100), words({110}));
    EXPECT_EQ(t.shapes.member(0x304).left(4), hex("01020100"));
}

TEST(WriteGeneralShapes, PathMarginGrowsTheBoxes)
{
    const struct {
        qint32 width;
        quint8 style;
        qint32 begin;
        oa::ObjBox box;
    } cases[] = {
        {10, 1, 20, {-20, -20, 120, 20}},
        {10, 2, 20, {-5, -5, 105, 5}},
        {0, 0, 0, {0, 0, 100, 0}},
    };
    for (const auto& c : cases) {
        const Tables t = general({pointShape(Kind::Path, 1, 0, {{0, 0}, {100, 0}}, c.width, c.style, c.begin)});
        const QByteArray boxes = t.shapes.member(0x304) + t.shapes.member(0x100);
        EXPECT_EQ(boxes.mid(8), words({quint32(c.box.x1), quint32(c.box.y1), quint32(c.box.x2), quint32(c.box.y2)}))
            << c.width;
        EXPECT_EQ(t.lpp.member(0x309).mid(8) + t.lpp.member(0x100), boxes.mid(8)) << c.width;
    }
}

TEST(WriteGeneralShapes, PolygonAndText)
{
    const Tables t = general({pointShape(Kind::Polygon, 1, 0, {{0, 0}, {10, 0}, {5, 5}}), text(1, "A", {3, 4})});
    EXPECT_EQ(t.shapes.capacity, 34u);
    EXPECT_EQ(t.shapes.ids(), (QList<quint64>{1, 2, 3, 4, 0x104, 0x300, 0x302, 0x304, 0x100, 0x103, 0x30C, 0x30E, 0x305}));
    EXPECT_EQ(spaced(t.shapes.member(0x104)), spaced(hex("FFFFFFFF 000000C8 01000000")));
    EXPECT_EQ(spaced(t.shapes.member(0x300)), spaced(hex("01010000 000000C8")));
    EXPECT_EQ(spaced(t.shapes.member(0x302)), spaced(hex("00000000 000000C8 01000000")));
    EXPECT_EQ(t.shapes.member(0x304).left(8), hex("01010000 000000C8"));
    EXPECT_EQ(t.shapes.member(0x304).size(), 8 + 32 - 4);
    EXPECT_EQ(t.shapes.member(0x103).left(16), words({6, 16, 1, 2}));
    EXPECT_EQ(typeEntries(t.shapes.member(0x103)), (QList<quint16>{7, 9, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(t.shapes.member(0x103).right(292), oa::writetemplates::kShapeCol0x103TailTemplate);
    // The mark, then where the kit keeps it the number of text displays: none.
    EXPECT_EQ(spaced(t.shapes.member(0x305)), spaced(hex("64000000 00000000")));
    EXPECT_EQ(t.shapes.allocatedRows(), 8u);
}

TEST(WriteGeneralShapes, SubRowReferencesOfSixShapes)
{
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {10, 0}}, 2);
    const Tables t = general({path, box(1, 0), path, box(1, 0), path, path});
    EXPECT_EQ(spaced(t.shapes.member(0x104)), spaced(hex("FFFFFFFF 000000C8 01000000 01000200")));
    // The last group (3, 4) opens the next column: a reader of the first
    // column's list reads on into it. (Its largest value alone, 4, would give
    // shape 4 the reference 4 and shape 5 none.)
    EXPECT_EQ(spaced(t.shapes.member(0x300)), spaced(hex("03040000 000000C8")));
}

TEST(WriteGeneralShapes, FivePairsSpillThePairColumn)
{
    QList<WriteShapeRecord> shapes;
    for (qint32 layer = 1; layer <= 5; ++layer)
        shapes.append(box(layer, 0, {layer, layer, 10 * layer, 10 * layer}));
    const Tables t = general(shapes);
    // The pair references are padded to 4, so that 0x304 starts four bytes
    // before the boxes' marker and 0x100 is the top of the last box.
    EXPECT_EQ(spaced(t.shapes.from(0x302, 24)), spaced(hex("00000000 000000C8 01000000 01020304 05000000 000000C8")));
    const QList<quint64> ids = t.shapes.ids();
    const qsizetype at = ids.indexOf(0x302);
    EXPECT_EQ(ids.mid(at, 4), (QList<quint64>{0x302, 0x304, 0x100, 0x103}));
    EXPECT_EQ(t.shapes.members[at + 1].size, 84u);
    EXPECT_EQ(t.shapes.members[at + 2].size, 4u);
    EXPECT_EQ(u32At(t.shapes.member(0x100), 0), 50u);
}

TEST(WriteGeneralShapes, TypeColumnEntries)
{
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {10, 0}}, 2);
    auto boxes = [](int n) { return QList<WriteShapeRecord>(n, box(1, 0)); };
    auto withPath = [&](int n) {
        QList<WriteShapeRecord> s = QList<WriteShapeRecord>(n - 1, box(1, 0));
        s.append(path);
        return s;
    };
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
        qsizetype entries;
    } cases[] = {
        {"two boxes", boxes(2), 6},
        {"four boxes", boxes(4), 10},
        {"four shapes with a path", withPath(4), 8},
        {"five shapes with a path", withPath(5), 10},
        {"258 boxes", boxes(258), 262},
        {"300 boxes", boxes(300), 304},
        {"301 boxes", boxes(301), 308},
    };
    for (const auto& c : cases) {
        const QByteArray col = general(c.shapes).shapes.member(0x103);
        EXPECT_EQ((col.size() - 16 - 292) / 2, c.entries) << c.name;
        EXPECT_EQ(u32At(col, 0), quint32(c.shapes.size() + 4)) << c.name;
        EXPECT_EQ(u32At(col, 4), quint32((c.shapes.size() + 1) / 2 * 4 + 12)) << c.name;
    }
}

TEST(WriteGeneralShapes, ConnectedShapes)
{
    WriteShapeRecord onNet = pointShape(Kind::Polygon, 1, 0, {{0, 0}, {10, 0}, {5, 5}});
    onNet.netIndex = 0;
    WriteShapeRecord onPin = box(1, 0);
    onPin.pinIndex = 2;
    WriteShapeRecord both = box(1, 0);
    both.netIndex = 4;
    both.pinIndex = 1;
    const Tables t = general({onNet, onPin, box(1, 0), both});
    EXPECT_EQ(typeEntries(t.shapes.member(0x103)).mid(0, 4), (QList<quint16>{0x27, 0x68, 8, 0x28}));
    EXPECT_EQ(u32At(t.shapes.member(0x103), 0), 16u); // three connected shapes
    EXPECT_EQ(u32At(t.shapes.member(0x302), 0), 0x05000301u);
    EXPECT_EQ(spaced(t.shapes.member(0x300)), spaced(hex("01000000 000000C8 01000000")));
    EXPECT_EQ(u32At(t.shapes.member(0x305), 0), 0u); // connected polygons do not mark it

    // Four connected shapes and three shapes with one connected.
    WriteShapeRecord netted = box(1, 0);
    netted.netIndex = 1;
    EXPECT_EQ(u32At(general(QList<WriteShapeRecord>(4, netted)).shapes.member(0x103), 0), 24u);
    EXPECT_EQ(u32At(general({netted, box(1, 0), box(1, 0)}).shapes.member(0x103), 0), 11u);
    EXPECT_EQ(u32At(general({netted, box(1, 0)}).shapes.member(0x103), 0), 6u);

    // Beyond four shapes the owner column lists the connection references
    // and the pair column opens with the last group.
    QList<WriteShapeRecord> six;
    for (qint32 i = 0; i < 6; ++i) {
        six.append(box(1, 0));
        six[i].netIndex = i;
    }
    const Tables many = general(six);
    EXPECT_EQ(spaced(many.shapes.member(0x300)), spaced(hex("00000000 000000C8 01000000 01020304")));
    EXPECT_EQ(spaced(many.shapes.member(0x302).left(12)), spaced(hex("05060000 000000C8 01000000")));
}

TEST(WriteGeneralShapes, ArcsAndDonuts)
{
    WriteShapeRecord arc = box(1, 0, {-100, -100, 100, 100}, Kind::Arc);
    arc.startAngle = 0.5;
    arc.stopAngle = 0.5;
    WriteShapeRecord donut = box(1, 0, {0, 0, 101, 101}, Kind::Donut);
    donut.holeRadius = 80;
    const Tables t = general({arc, donut});
    EXPECT_EQ(typeEntries(t.shapes.member(0x103)).mid(0, 2), (QList<quint16>{0, 1}));
    // The arcs before the other sub-tables, as the kit keeps them.
    const QList<quint64> ids = t.shapes.ids();
    EXPECT_EQ(ids.indexOf(0x306), ids.indexOf(0x103) + 1);
    const QByteArray arcs = t.shapes.member(0x306);
    const NestedTable arcTable =
        parseNestedTable(arcs.mid(4), quint32(t.shapes.members[t.shapes.ids().indexOf(0x306)].offset + 4), true);
    double stop;
    std::memcpy(&stop, arcTable.member(0x302).constData() + 4, 8);
    EXPECT_DOUBLE_EQ(stop, 0.5 + M_PI / 2);
    EXPECT_EQ(arcTable.member(0x300).mid(4), words({quint32(-100), quint32(-100), 100, 100}));
    const NestedTable donuts =
        parseNestedTable(t.shapes.member(0x307), quint32(t.shapes.members[t.shapes.ids().indexOf(0x307)].offset));
    EXPECT_EQ(donuts.member(0x300).mid(12), words({50, 50}));
    EXPECT_EQ(u32At(donuts.member(0x301), 12) & 0xFF, 49u + 1);
    EXPECT_EQ(u32At(donuts.member(0x302), 12) & 0xFF, 50u + 1);
}

TEST(WriteGeneralShapes, SubTablesInTheirOrder)
{
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {10, 0}}, 2);
    const Tables t = general({text(1, "a"), path, text(1, "b"), path, text(1, "c")});
    const QList<quint64> ids = t.shapes.ids();
    EXPECT_LT(ids.indexOf(0x30B), ids.indexOf(0x30E));
    // Sub-row references 1, 1, 2, 2, 3: the first four written, the fifth carried.
    EXPECT_EQ(t.shapes.member(0x104).mid(8), hex("01000000 01010202"));
    EXPECT_EQ(u32At(t.shapes.member(0x300), 0), 3u);
    // Sub-tables start one word into their column.
    for (quint64 id : {0x30B, 0x30E}) {
        const NestedMember& m = t.shapes.members[ids.indexOf(id)];
        EXPECT_EQ(u32At(t.shapes.bytes, qint64(m.offset)), 0u) << id;
        EXPECT_EQ(u32At(t.shapes.bytes, qint64(m.offset) + 4), 4u) << id;
    }
}

// Each shape's sub-table row counts the shapes before it that share its
// sub-table (texts and evaluated texts share one); kinds without one, and a
// kind past the last, have none. A short table keeps the first reference in
// the sub-row column and all of them in the owner column's first word.
TEST(WriteGeneralShapes, SubRowReferencesCountEachSubTableApart)
{
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {10, 0}}, 2);
    const WriteShapeRecord polygon = pointShape(Kind::Polygon, 1, 0, {{0, 0}, {10, 0}, {5, 5}});
    const WriteShapeRecord line = pointShape(Kind::Line, 1, 0, {{0, 0}, {10, 0}});
    WriteShapeRecord evalText = text(1, "e");
    evalText.kind = Kind::EvalText;
    const WriteShapeRecord arc = box(1, 0, {-10, -10, 10, 10}, Kind::Arc);
    const WriteShapeRecord donut = box(1, 0, {0, 0, 10, 10}, Kind::Donut);
    const WriteShapeRecord unknownKind = box(1, 0, {0, 0, 10, 10}, Kind::Donut + 1);
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
        const char* subRowColumn; // past its all-ones word and marker
        quint32 ownerFirstWord;
    } cases[] = {
        {"point shapes and texts", {path, text(1, "a"), polygon, evalText, box(1, 0), line, unknownKind},
            "01000000 01010102", 0x00000100},
        {"arcs and donuts", {arc, donut, arc, box(1, 0, {0, 0, 10, 10}, Kind::Ellipse), donut, box(1, 0)},
            "01000000 01010200", 0x00000002},
        {"short table", {box(1, 0), text(1, "a"), path}, "01000000", 0x00010100},
        {"short table of none", {box(1, 0), unknownKind}, "", 0},
    };
    for (const auto& c : cases) {
        const Tables t = general(c.shapes);
        EXPECT_EQ(spaced(t.shapes.member(0x104).mid(8)), spaced(hex(c.subRowColumn))) << c.name;
        EXPECT_EQ(u32At(t.shapes.member(0x300), 0), c.ownerFirstWord) << c.name;
    }
    // More than 255 rows in a sub-table take two bytes a reference; the
    // last one is carried.
    const Tables many = general(QList<WriteShapeRecord>(301, path));
    const QByteArray column = many.shapes.member(0x104);
    EXPECT_EQ(u32At(column, 8), 2u);
    EXPECT_EQ(column.size(), 12 + 2 * 300);
    EXPECT_EQ(u32At(column, 12 + 2 * 298) & 0xFFFF, 299u);
    EXPECT_EQ(u32At(column, 12 + 2 * 298) >> 16, 300u);
    EXPECT_EQ(u32At(many.shapes.member(0x300), 0), 301u);
}

// The image may go on in the buffer the boxes were gathered in, which has
// room for what lies before the shape table and after it; the table is the
// same whether it does, or the boxes are copied (a writer holding more than
// that room, or more to follow than it).
TEST(WriteGeneralShapes, ShapeTableTheSameInTheBoxesBufferOrCopied)
{
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {10, 0}, {10, 30}}, 2);
    QList<WriteShapeRecord> manyPairs;
    for (qint32 i = 0; i < 40; ++i)
        manyPairs.append(box(i % 7, i % 2, {i, i, 10 * i, 20 * i}));
    QList<WriteShapeRecord> longLists;
    for (qint32 i = 0; i < 20; ++i) {
        QList<oa::ObjPoint> points;
        for (qint32 p = 0; p < 500; ++p)
            points.append({p * 1000 + i, (p % 3) * 777});
        longLists.append(pointShape(Kind::Polygon, 1, 0, points));
    }
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
    } cases[] = {
        {"mixed kinds on one pair", {path, text(1, "a"), box(1, 0), path, text(1, "b")}},
        {"boxes on many pairs", manyPairs},
        {"points past the room behind", longLists},
    };
    auto tableAfter = [](const QList<WriteShapeRecord>& shapes, qint64 ahead, bool closesAfter) {
        QList<quint64> refs(shapes.size(), 8);
        oa::GeneralShapes t(shapes);
        oa::ByteWriter w;
        w.zeros(ahead);
        t.writeShapeTable(w, refs.constData(), closesAfter);
        return w.take().mid(ahead);
    };
    for (const auto& c : cases) {
        const QByteArray copied = tableAfter(c.shapes, 0, false);
        EXPECT_EQ(tableAfter(c.shapes, 8, true), copied) << c.name;
        // More than the room ahead: the fixed sections' and 24 bytes a shape.
        EXPECT_EQ(tableAfter(c.shapes, 16384 + 24 * c.shapes.size() + 8, true), copied) << c.name;
        EXPECT_EQ(tableAfter(c.shapes, 8, false), copied) << c.name;
    }
}

TEST(WriteLppHeaders, OnePairPacked)
{
    const Tables t = general({box(5, 0), box(5, 0, {5, 5, 20, 30}), box(5, 0)});
    EXPECT_EQ(t.lpp.capacity, 20u);
    EXPECT_EQ(spaced(t.lpp.member(0x301)), spaced(hex("06000000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.lpp.member(0x302)), spaced(hex("15000000 000000C8 01000000")));
    EXPECT_EQ(spaced(t.lpp.member(0x308)), spaced(hex("04000000 000000C8 01000000")));
    EXPECT_EQ(t.lpp.member(0x309), words({1, 0xC8000000u, 0, 0, 20}));
    EXPECT_EQ(t.lpp.member(0x100), words({30}));
    EXPECT_EQ(t.lpp.member(0x103).left(28), words({4, 16, 1, 2, 0, 0, 0}));
    EXPECT_EQ(t.layers.capacity, 29u);
    EXPECT_EQ(t.layers.member(0x301).left(4), words({6}));
}

TEST(WriteLppHeaders, ConnectedFlagArrays)
{
    WriteShapeRecord netted = box(2, 0);
    netted.netIndex = 0;
    const struct {
        QList<WriteShapeRecord> shapes;
        QByteArray head;
    } cases[] = {
        {{box(1, 0), netted}, words({14, 16, 1, 2, 0, 0, 0})},
        {{box(1, 0), box(3, 0), box(4, 0), netted}, words({22, 20, 1, 2, 0, 0, 0, 0, 0})},
        {{box(1, 0), box(2, 0)}, words({5, 20, 1, 2, 0, 0, 0, 0})},
    };
    for (const auto& c : cases) {
        const Tables t = general(c.shapes);
        EXPECT_EQ(t.lpp.member(0x103).left(c.head.size()), c.head) << c.shapes.size();
        EXPECT_EQ(t.layers.member(0x103).left(c.head.size()), c.head) << c.shapes.size();
    }
    const Tables two = general({box(1, 0), box(2, 0)});
    EXPECT_EQ(two.layers.member(0x310),
        words({0x80000000u, 0xC8000000u, 0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x80000000u, 0x7FFFFFFFu,
            0x7FFFFFFFu, 0x80000000u}));
    EXPECT_EQ(two.layers.member(0x30F).left(4), hex("01010000"));
}

TEST(WriteLppHeaders, SpillForm)
{
    const QList<WriteShapeRecord> shapes{box(1, 0), box(1, 1), box(2, 0), box(3, 0), box(1, 2)};
    const Tables t = general(shapes);
    EXPECT_EQ(t.lpp.rows(), 5u);
    EXPECT_EQ(t.lpp.allocatedRows(), 8u);
    EXPECT_EQ(t.lpp.ids(), (QList<quint64>{1, 2, 3, 4, 0x104, 0x300, 0x301, 0x302, 0x308, 0x309, 0x100, 0x103}));
    // Layers, purposes, shape counts and layer positions (in the layer list
    // 1, 2, 3), each list padded to 4; every sub-member starts four bytes
    // before the marker of its list.
    EXPECT_EQ(spaced(t.lpp.from(0x300, 72)),
        spaced(hex("00000000 000000C8 01000000 02020304 02000000 000000C8 01000000 15161515 17000000"
                   "000000C8 01000000 02020202 02000000 000000C8 01000000 00000102 00000000 000000C8")));
    for (quint64 id : {0x301, 0x302, 0x308, 0x309})
        EXPECT_EQ(u32At(t.lpp.member(id), 4), 0xC8000000u) << id;
    EXPECT_EQ(t.lpp.member(0x100), words({10}));
    EXPECT_EQ(t.layers.rows(), 3u);
    EXPECT_EQ(t.layers.allocatedRows(), 3u);
    EXPECT_EQ(t.layers.from(0x300, 76).mid(64), hex("000000C8 01000000 04020200"));
    EXPECT_EQ(t.layers.from(0x30B, 16), hex("01010100 000000C8 01000000 04020200"));
    EXPECT_EQ(t.layers.member(0x314), words({0x80000000u, 0xC8000000u}));
    EXPECT_EQ(t.layers.member(0x103).left(8), words({6, 20}));

    QList<WriteShapeRecord> nine;
    for (qint32 layer = 0; layer < 9; ++layer)
        nine.append(box(layer, 0));
    EXPECT_EQ(general(nine).lpp.allocatedRows(), 16u);
}

TEST(WriteMultiLppBoxes, Acceptance)
{
    WriteShapeRecord pinned = box(1, 0);
    pinned.pinIndex = 0;
    const WriteShapeRecord ellipse = box(2, 0, {0, 0, 4, 4}, Kind::Ellipse);
    const WriteShapeRecord path = pointShape(Kind::Path, 1, 0, {{0, 0}, {1, 0}}, 2);
    QList<WriteShapeRecord> five;
    for (qint32 layer = 1; layer <= 5; ++layer)
        five.append(box(layer, 0));
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
        bool accepted;
    } cases[] = {
        {"two pairs", {box(1, 0), box(1, 0), ellipse}, true},
        {"a pin", {box(1, 0), pinned, ellipse}, false},
        {"a path", {box(1, 0), path, ellipse}, false},
        {"one pair", {box(1, 0), box(1, 0)}, false},
        {"five pairs", five, false},
        {"no shapes", {}, false},
    };
    for (const auto& c : cases) {
        oa::ShapeTables t{"x", "y", "z"};
        EXPECT_EQ(multiPairBoxTables(c.shapes, t), c.accepted) << c.name;
        if (!c.accepted) {
            EXPECT_EQ(t.lppHeader + t.layerHeader + t.shapes, QByteArray("xyz")) << c.name;
        }
    }
}

TEST(WriteMultiLppBoxes, Tables)
{
    oa::ShapeTables t;
    ASSERT_TRUE(multiPairBoxTables({box(1, 0), box(1, 0), box(2, 0, {0, 0, 4, 4}, Kind::Ellipse)}, t));
    NestedTable lpp = parseNestedTable(t.lppHeader);
    NestedTable shapes = parseNestedTable(t.shapes);
    EXPECT_EQ(spaced(lpp.member(0x301)), spaced(hex("02030000 000000C8 01000000")));
    EXPECT_EQ(lpp.member(0x103).left(8), words({5, 20}));
    EXPECT_EQ(shapes.member(0x103).left(8), words({7, 20}));
    EXPECT_EQ(typeEntries(shapes.member(0x103)).mid(0, 3), (QList<quint16>{8, 8, 3}));
    EXPECT_EQ(u32At(shapes.member(0x304), 0), 0x00020101u);

    // Two pairs on one layer still give two layer header rows.
    ASSERT_TRUE(multiPairBoxTables({box(7, 0), box(7, 1)}, t));
    EXPECT_EQ(parseNestedTable(t.layerHeader).rows(), 2u);
    EXPECT_EQ(parseNestedTable(t.layerHeader).member(0x301).left(4), hex("08080000"));

    // Large layer numbers do not fit the word that opens the next column: the
    // layer column keeps the first two under width 2, the third opens the
    // purpose column. (An index array in the purpose column, as once
    // specified, would be read as the layers.)
    ASSERT_TRUE(multiPairBoxTables({box(300, 0), box(301, 0), box(300, 1)}, t));
    lpp = parseNestedTable(t.lppHeader);
    EXPECT_EQ(spaced(lpp.member(0x300)), spaced(hex("00000000 000000C8 02000000 2D012E01")));
    EXPECT_EQ(spaced(lpp.member(0x301)), spaced(hex("2D010000 000000C8 01000000")));
    EXPECT_EQ(spaced(parseNestedTable(t.layerHeader).member(0x300)), spaced(hex("00000000 000000C8 02000000 2D012E01")));

    QList<WriteShapeRecord> nine;
    for (int i = 0; i < 9; ++i)
        nine.append(box(1 + i % 2, 0));
    ASSERT_TRUE(multiPairBoxTables(nine, t));
    shapes = parseNestedTable(t.shapes);
    EXPECT_EQ(shapes.member(0x302), words({0, 0xC8000000u, 1, 0x02010201u, 0x02010201u}));
    EXPECT_EQ(u32At(shapes.member(0x304), 0), 1u);
}

} // namespace

namespace {

// Everything the tables of `shapes` gathered in `runs` runs are made of.
struct Gathered {
    QByteArray lpp, layers, shapes;
    std::vector<QStringView> texts;
    std::optional<oa::ObjBox> drawn;
    qint64 packedPointBytes = 0;
    oa::ShapeInputCheck check{2, 1};
};

Gathered gatherIn(const QList<WriteShapeRecord>& shapes, int runs, bool checked)
{
    Gathered g;
    oa::GeneralShapes t(shapes, checked ? &g.check : nullptr, runs);
    if (g.check.firstFaulty >= 0)
        return g;
    QList<quint64> refs;
    for (qsizetype i = 0; i < qsizetype(t.texts().size()); ++i)
        refs.append(8 * quint64(i + 1));
    oa::ByteWriter table;
    t.writeShapeTable(table, refs.constData(), true);
    g.shapes = table.take();
    g.lpp = t.lppHeaderTable();
    g.layers = t.layerHeaderTable();
    g.texts = t.texts();
    g.drawn = t.drawnBox();
    g.packedPointBytes = t.packedPointBytes();
    return g;
}

// Shape i of a list of every kind, on pairs that come round in a cycle of
// `pairs`, so that runs cut at other places meet them in other orders.
WriteShapeRecord anyKind(qint32 i, qint32 pairs)
{
    const qint32 layer = 1 + i % pairs, purpose = (i % pairs) % 2;
    switch (i % 9) {
    case 0:
        return pointShape(Kind::Path, layer, purpose, {{i, 0}, {i + 10, 0}, {i + 10, 30 + i}}, 2, quint8(i % 3));
    case 1:
        return pointShape(Kind::Polygon, layer, purpose, {{0, i}, {9, i}, {9, 2 * i}, {3, 3 * i}});
    case 2:
        return pointShape(Kind::Line, layer, purpose, {{i, i}, {2 * i, 7}});
    case 3: {
        WriteShapeRecord t = text(layer, QStringLiteral("t%1").arg(i), {i, -i});
        t.purpose = purpose;
        return t;
    }
    case 4: {
        WriteShapeRecord arc = box(layer, purpose, {0, 0, 20 + i, 10}, Kind::Arc);
        arc.startAngle = 0.25 * (i % 5);
        arc.stopAngle = 2.0;
        return arc;
    }
    case 5: {
        WriteShapeRecord donut = box(layer, purpose, {-i, -i, i, i}, Kind::Donut);
        donut.radius = i;
        donut.holeRadius = i / 3;
        return donut;
    }
    case 6:
        return box(layer, purpose, {i, 0, i + 4, 4}, Kind::Ellipse);
    case 7: {
        WriteShapeRecord t = text(layer, QStringLiteral("e%1").arg(i));
        t.kind = Kind::EvalText;
        return t;
    }
    default:
        return box(layer, purpose, {-i, 0, 0, i});
    }
}

QList<WriteShapeRecord> cycle(qint32 count, qint32 pairs)
{
    QList<WriteShapeRecord> shapes;
    for (qint32 i = 0; i < count; ++i)
        shapes.append(anyKind(i, pairs));
    return shapes;
}

QList<WriteShapeRecord> connectedAt(QList<WriteShapeRecord> shapes, std::initializer_list<qsizetype> nets,
    std::initializer_list<qsizetype> pins = {})
{
    for (qsizetype i : nets)
        shapes[i].netIndex = qint32(i % 2);
    for (qsizetype i : pins)
        shapes[i].pinIndex = 0;
    return shapes;
}

} // namespace

// Gathered in runs side by side, however the list is cut, the shapes give
// the tables one pass gives, byte for byte, and the check finds what one pass
// finds: the first shape that cannot be stored and the first dangling one
// before it.
TEST(WriteGeneralShapes, RunsSideBySideWriteWhatOnePassWrites)
{
    QList<WriteShapeRecord> lateKinds;
    for (qint32 i = 0; i < 40; ++i)
        lateKinds.append(i < 33 ? box(1, 0, {i, i, i + 3, i + 3}) : anyKind(i - 33, 2));
    QList<WriteShapeRecord> faultyLate = connectedAt(cycle(50, 3), {12}, {});
    faultyLate[12].netIndex = 7; // dangling: the check knows of 2 nets
    faultyLate[41].layer = -1;
    faultyLate[45].netIndex = 9;
    QList<WriteShapeRecord> danglingAfterFault = cycle(50, 3);
    danglingAfterFault[8].font = 12;
    danglingAfterFault[30].pinIndex = 4;
    QList<WriteShapeRecord> pastLastKind = cycle(30, 2);
    pastLastKind[21].kind = Kind::Donut + 1;
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
    } cases[] = {
        {"every kind on two pairs", cycle(60, 2)},
        {"every kind on seven pairs", cycle(60, 7)},
        {"one shape", cycle(1, 1)},
        {"the sub-tables' kinds only late in the list", lateKinds},
        {"connected late", connectedAt(cycle(45, 3), {40, 43}, {44})},
        {"connected early", connectedAt(cycle(45, 3), {2}, {})},
        {"connected all through", connectedAt(cycle(45, 4), {0, 11, 23, 35}, {44})},
        {"a shape that cannot be stored late", faultyLate},
        {"a dangling reference after a shape that cannot be stored", danglingAfterFault},
        {"a kind past the last", pastLastKind},
    };
    for (const auto& c : cases) {
        // The check made shape by shape, up to the first it refuses.
        oa::ShapeInputCheck expected = Gathered().check;
        for (qsizetype i = 0; i < c.shapes.size() && expected.take(i, c.shapes[i]); ++i) {
        }
        for (const bool checked : {false, true}) {
            const Gathered one = gatherIn(c.shapes, 1, checked);
            for (int runs = 1; runs <= 9; ++runs) {
                const std::string at = std::string(c.name) + (checked ? ", checked" : "") + ", runs " + std::to_string(runs);
                const Gathered g = gatherIn(c.shapes, runs, checked);
                EXPECT_EQ(g.check.firstFaulty, checked ? expected.firstFaulty : -1) << at;
                EXPECT_EQ(g.check.firstDangling, checked ? expected.firstDangling : -1) << at;
                EXPECT_EQ(g.shapes, one.shapes) << at;
                EXPECT_EQ(g.lpp, one.lpp) << at;
                EXPECT_EQ(g.layers, one.layers) << at;
                EXPECT_EQ(g.drawn, one.drawn) << at;
                EXPECT_EQ(g.packedPointBytes, one.packedPointBytes) << at;
                ASSERT_EQ(g.texts.size(), one.texts.size()) << at;
                for (size_t k = 0; k < g.texts.size(); ++k)
                    EXPECT_EQ(g.texts[k].data(), one.texts[k].data()) << at;
            }
        }
    }
}
