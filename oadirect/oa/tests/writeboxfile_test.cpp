// The box and ellipse design file and the stored templates it is made of.

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oawritedesign.h"
#include "oawriteshapes.h"
#include "oawritetemplates.h"
#include "writetestutil.h"

#include <gtest/gtest.h>

#include <utility>

using namespace writetest;
namespace tpl = oa::writetemplates;

namespace {

// A fixed clock value goes into each image built here, so the results don't depend on when the
// tests run.
constexpr qint64 kClock = 1762420002;

// Entry i of the three lists describes one section, so they must grow together and keep the same
// order.
struct Toc {
    QList<quint64> ids, offsets, sizes;
    quint32 capacity = 0;
    // An id that isn't listed gives an empty array. Comparing that with a non-empty expected table
    // fails, so a missing section is noticed without a separate check.
    QByteArray section(const QByteArray& image, quint64 id) const
    {
        const qsizetype i = ids.indexOf(id);
        return i < 0 ? QByteArray() : image.mid(qsizetype(offsets[i]), qsizetype(sizes[i]));
    }
};

Toc readToc(const QByteArray& image)
{
    // The three arrays follow a 24-byte head and are packed by the number of entries in use, not
    // by the capacity. With 18 entries the ids start at byte 24, the offsets at 24 + 8 x 18 = 168
    // and the sizes at 24 + 16 x 18 = 312.
    Toc t;
    t.capacity = u32At(image, 16);
    const quint32 n = u32At(image, 20);
    for (quint32 i = 0; i < n; ++i) {
        t.ids.append(u64At(image, 24 + 8 * i));
        t.offsets.append(u64At(image, 24 + 8 * (n + i)));
        t.sizes.append(u64At(image, 24 + 8 * (2 * n + i)));
    }
    return t;
}

oa::ShapeTables oneBoxTables(quint32 purpose = 1)
{
    // One box on layer 3 with the single type byte 8. OneBoxPatchesTheStoredHeaders needs exactly
    // these defaults, because it compares the result with the stored header templates byte for
    // byte.
    return boxShapeTables(3, purpose, {{0, 0, 1000, 2000}}, QByteArray(1, 8));
}

TEST(WriteTemplates, NameTableIsTheStoredImage)
{
    // The columns lie one word past the offsets given for them. Member 0x100 has offset 0xE4,
    // where the word 0xFFFFFFFF stands, and its 8 bytes start at 0xE8. The next two columns take
    // 12 and 4 bytes from there, which ends the table exactly at byte 256.
    EXPECT_EQ(spaced(tpl::kNameTblTemplate), spaced(hex("04000000 00000000 d4000000 00000000 08000000 07000000"
                                                        "01000000 00000000 02000000 00000000 03000000 00000000"
                                                        "04000000 00000000 00010000 00000000 01010000 00000000"
                                                        "02010000 00000000 d4000000 00000000 d8000000 00000000"
                                                        "dc000000 00000000 e0000000 00000000 e4000000 00000000"
                                                        "ec000000 00000000 f8000000 00000000 04000000 00000000"
                                                        "04000000 00000000 04000000 00000000 04000000 00000000"
                                                        "08000000 00000000 0c000000 00000000 04000000 00000000"
                                                        "00000000 00000000 00000000 00000000 00000000 00000000"
                                                        "08000000 01000000 00000000 ffffffff 000000c8 01000000"
                                                        "000000c8 01000000 02000000 00000000")));
}

TEST(WriteTemplates, StoredTablesHaveTheirLayout)
{
    // In each row the data offset is 20 + 24 x capacity, for example 20 + 24 x 23 = 572 for the
    // occurrence table. A template edited by hand has to keep size, offset, capacity and member
    // count in step, or one of these checks fails.
    const struct {
        const char* name;
        const QByteArray& bytes;
        int size;
        quint64 dataOffset;
        quint32 capacity;
        qsizetype members;
    } cases[] = {
        {"occurrence", tpl::kOccurrenceTblTemplate, 996, 572, 23, 20},
        {"block", tpl::kBlockTblTemplate, 680, 332, 13, 10},
        {"module", tpl::kModuleTblTemplate, 941, 548, 22, 17},
        {"lpp header", tpl::kLppHeaderTblTemplate, 848, 500, 20, 12},
        {"layer header", tpl::kLayerHeaderTblTemplate, 1208, 716, 29, 19},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.bytes.size(), c.size) << c.name;
        const NestedTable t = parseNestedTable(c.bytes);
        EXPECT_EQ(t.dataOffset, c.dataOffset) << c.name;
        EXPECT_EQ(t.capacity, c.capacity) << c.name;
        EXPECT_EQ(t.members.size(), c.members) << c.name;
        EXPECT_EQ(t.ids().mid(0, 6), (QList<quint64>{1, 2, 3, 4, 0x104, 0x300})) << c.name;
        // The first member starts right at the data offset, after the slots that are still free.
        EXPECT_EQ(t.members.first().offset, c.dataOffset) << c.name;
    }
    // The block table's empty design box.
    EXPECT_EQ(tpl::kBlockTblTemplate.mid(388, 16), words({0x7FFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x80000000u}));
    // This is the end of member 259 of a shape table, which stays the same for different box
    // counts. ShapeTableByBoxCount subtracts these 292 bytes to find the room left for the type
    // entries.
    EXPECT_EQ(tpl::kShapeCol0x103TailTemplate.size(), 292);
    // The slice constants are plain byte positions inside the templates. Finding the expected two
    // words there shows that position and template still agree; inserting bytes in front of them
    // would break this line first.
    EXPECT_EQ(tpl::kLppHeaderTblTemplate.mid(tpl::kLppHeaderFlagsSliceAt, 8), words({16, 9}));
    EXPECT_EQ(tpl::kLayerHeaderTblTemplate.mid(tpl::kLayerHeaderFlagsSliceAt, 8), words({16, 11}));
    EXPECT_EQ(oa::general::kSdkTextFlags1.size(), 108);
    EXPECT_EQ(oa::general::kSdkTextFlagsToc.size(), 88);
}

TEST(WriteBoxFile, OneBoxPatchesTheStoredHeaders)
{
    // Layer 3, purpose 1 and one box of 1000 by 2000 are the values already held in the stored
    // headers, so patching them in must leave every byte unchanged.
    const oa::ShapeTables t = oneBoxTables();
    // The stored header tables describe exactly this design.
    EXPECT_EQ(spaced(t.lppHeader), spaced(tpl::kLppHeaderTblTemplate));
    EXPECT_EQ(spaced(t.layerHeader), spaced(tpl::kLayerHeaderTblTemplate));
    // Layer 3 appears as 4 here and in the layer header below, one more than the number passed in.
    EXPECT_EQ(u32At(t.lppHeader, 536), 4u);
    EXPECT_EQ(u32At(t.lppHeader, 548), 22u);
    // The count word is also one more than the number of boxes: a single box gives 2.
    EXPECT_EQ(u32At(t.lppHeader, 560), 2u);
    EXPECT_EQ(t.lppHeader.mid(580, 16), words({0, 0, 1000, 2000}));
    EXPECT_EQ(u32At(t.layerHeader, 752), 4u);
    // Purpose 0 gives 0 where purpose 1 gave 22, so this word, unlike the layer, isn't simply the
    // number plus one.
    EXPECT_EQ(u32At(oneBoxTables(0).lppHeader, 548), 0u);

    const NestedTable shapes = parseNestedTable(t.shapes);
    EXPECT_EQ(shapes.capacity, 34u);
    // The order matters as well as the set, since ids() lists the members as they are stored. In
    // hex these are 1 to 4, 0x104, 0x300, 0x302, 0x304, 0x100, 0x103 and 0x305.
    EXPECT_EQ(shapes.ids(), (QList<quint64>{1, 2, 3, 4, 260, 768, 770, 772, 256, 259, 773}));
    EXPECT_EQ(shapes.member(260), tpl::kShapeCol0x104Template);
    EXPECT_EQ(shapes.member(768), tpl::kShapeCol0x300Template);
    EXPECT_EQ(shapes.member(770), words({0, 0xC8000000u, 1}));
    // One run of data is cut across members here. The leading 1 is the last group of pair bytes,
    // then come a marker and the box coordinates 0, 0, 1000; the fourth coordinate, 2000, falls
    // into member 256.
    EXPECT_EQ(shapes.member(772), words({1, 0xC8000000u, 0, 0, 1000}));
    EXPECT_EQ(shapes.member(256), words({2000}));
    // Four head words are followed by room for eight two-byte type entries. Only the first is
    // used, with type 8, and the other seven stay zero.
    EXPECT_EQ(shapes.member(259).left(32), words({5, 16, 1, 2}) + hex("0800 0000 0000 0000 0000 0000 0000 0000"));
    EXPECT_EQ(shapes.member(259).mid(32), tpl::kShapeCol0x103TailTemplate);
    EXPECT_EQ(shapes.member(773), tpl::kShapeCol0x305Template);
}

TEST(WriteBoxFile, ShapeTableByBoxCount)
{
    // The pair bytes are one byte of value 1 per box, four to a word. Nine boxes give two full
    // words and a last word holding a single 1. The first word of the type head is the box count
    // plus 4, and the second is 12 + 2 x count rounded up to a multiple of 4: three boxes give 18,
    // stored as 20.
    const struct {
        int boxes;
        QByteArray pairWords; // after 0, marker, 1
        // The last group isn't in member 770 but opens member 772, even when it is full, as with
        // four boxes. Three boxes leave its top byte zero: 0x00010101.
        quint32 lastGroup;
        QByteArray typeHead;
    } cases[] = {
        {3, {}, 0x00010101u, words({7, 20, 1, 2}) + hex("0800 0800 0300 0000 0000 0000 0000 0000")},
        {4, {}, 0x01010101u, words({8, 20, 1, 2})},
        {5, words({0x01010101u}), 0x00000001u, words({9, 24, 1, 2})},
        {9, words({0x01010101u, 0x01010101u}), 0x00000001u, words({13, 32, 1, 2})},
    };
    for (const auto& c : cases) {
        QList<oa::ObjBox> boxes;
        QByteArray kinds;
        for (int i = 0; i < c.boxes; ++i) {
            boxes.append({i, i, i + 10, i + 20});
            // The third box has another type than the rest, so the type entries prove their order
            // too: 8, 8, 3 for three boxes.
            kinds.append(char(i == 2 ? 3 : 8));
        }
        const NestedTable shapes = parseNestedTable(boxShapeTables(1, 0, boxes, kinds).shapes);
        EXPECT_EQ(shapes.member(770), words({0, 0xC8000000u, 1}) + c.pairWords) << c.boxes;
        EXPECT_EQ(u32At(shapes.member(772), 0), c.lastGroup) << c.boxes;
        // The member holds the last pair group, the marker and four words per box, less the final
        // coordinate, which belongs to member 256. Three boxes make 8 + 48 - 4 = 52 bytes.
        EXPECT_EQ(shapes.member(772).size(), 8 + 16 * c.boxes - 4) << c.boxes;
        const QByteArray types = shapes.member(259);
        EXPECT_EQ(types.left(c.typeHead.size()), c.typeHead) << c.boxes;
        // Taking off the 16-byte head and the 292-byte tail leaves two bytes per type entry. Room
        // doesn't grow box by box: up to four boxes get 8 entries, five get 10 and nine get 16.
        EXPECT_EQ(types.size() - 16 - 292, 2 * (c.boxes <= 4 ? 8 : c.boxes <= 6 ? 10 : 16)) << c.boxes;
    }
}

TEST(WriteBoxFile, LargeShapeCountsKeepTheirWidth)
{
    // The stored count is one more than the number of boxes, so the width changes one box early.
    // 254 boxes store 255, which still fits one byte, while 255 boxes store 256 and need two;
    // 65535 boxes store 65536 and need four.
    const struct {
        int boxes;
        quint32 width;
        quint32 count;
    } cases[] = {{254, 1, 255}, {255, 2, 256}, {65534, 2, 65535}, {65535, 4, 65536}, {70000, 4, 70001}};
    for (const auto& c : cases) {
        // The boxes can all be the same and carry no types, since only the width and count words
        // of the header are looked at.
        const oa::ShapeTables t = boxShapeTables(2, 5, QList<oa::ObjBox>(c.boxes, {0, 0, 1, 1}), {});
        EXPECT_EQ(u32At(t.lppHeader, 556), c.width) << c.boxes;
        EXPECT_EQ(u32At(t.lppHeader, 560), c.count) << c.boxes;
    }
}

TEST(WriteBoxFile, EmptyDesign)
{
    // CompactBoxes(0) holds no boxes, so the image carries only the sections that every design
    // has.
    const QByteArray image = oa::buildBoxDesignImage("empty", oa::CompactBoxes(0), kClock, false);
    const Toc toc = readToc(image);
    EXPECT_EQ(u32At(image, 0), 0x01234567u);
    EXPECT_EQ(u32At(image, 4), 99u << 16);
    EXPECT_EQ(toc.capacity, 129u);
    // Ids 269 to 271, the tables for layers and shapes, are absent when there are no boxes.
    // BoxesGiveShapeTablesAndTheDesignBox shows them appearing after 268.
    EXPECT_EQ(toc.ids, (QList<quint64>{1, 42, 28, 29, 4, 5, 25, 6, 37, 7, 31, 318, 10, 11, 268, 306, 307, 40}));
    // The first section starts after the 24-byte head, 129 slots of 24 bytes and one more word: 24
    // + 3096 + 4 = 3124. The slots are reserved by capacity, although only 18 are in use.
    EXPECT_EQ(toc.offsets[0], 3124u);
    EXPECT_EQ(toc.sizes[0], 1416u);
    // Id 37 is listed without content, marked by an offset of all ones and size 0. Code that walks
    // the table must not take that offset as a position in the file.
    EXPECT_EQ(toc.offsets[8], ~0ull);
    EXPECT_EQ(toc.sizes[8], 0u);
    EXPECT_EQ(toc.offsets[12], 4540u); // the string table follows the header body directly
    EXPECT_EQ(toc.section(image, 11), tpl::kNameTblTemplate);
    EXPECT_EQ(toc.section(image, 268), tpl::kOccurrenceTblTemplate);
    EXPECT_EQ(toc.section(image, 306), tpl::kBlockTblTemplate);
    EXPECT_EQ(toc.section(image, 307), tpl::kModuleTblTemplate);
    EXPECT_EQ(toc.section(image, 40), words({0x01234567u}));
    // The last section is the closing 4-byte word, and nothing is padded after it.
    EXPECT_EQ(quint64(image.size()), toc.offsets.last() + 4);
    // From id 11 on, each section starts at the next multiple of 8 after the end of the one
    // before. The earlier entries don't fit this rule: 3124 + 1416 = 4540 isn't a multiple of 8,
    // and id 37 has no position at all.
    for (qsizetype i = 13; i + 1 < toc.ids.size(); ++i)
        EXPECT_EQ(toc.offsets[i + 1], (toc.offsets[i] + toc.sizes[i] + 7) / 8 * 8) << toc.ids[i];

    // With the last argument set, the upper half of the second word goes from 99 to 100.
    EXPECT_EQ(u32At(oa::buildBoxDesignImage("empty", oa::CompactBoxes(0), kClock, true), 4), 100u << 16);
}

TEST(WriteBoxFile, BoxesGiveShapeTablesAndTheDesignBox)
{
    const QList<oa::ObjBox> boxes{{0, 0, 1000, 2000}, {-50, 10, 20, 3000}};
    // The type bytes are given with an explicit length, as they are raw values and not text: 8 for
    // the box, 3 for the ellipse.
    const QByteArray image = oa::buildBoxDesignImage("top", onePair(3, 1, boxes, QByteArray("\x08\x03", 2)), kClock, false);
    const Toc toc = readToc(image);
    // The 18 sections of an empty design plus the three tables that boxes bring.
    EXPECT_EQ(toc.ids.size(), 21);
    EXPECT_EQ(toc.ids.mid(14, 4), (QList<quint64>{268, 269, 270, 271}));
    // The same tables are built a second time on their own, so the image must carry them unchanged
    // and not merely something that reads back.
    const oa::ShapeTables t = boxShapeTables(3, 1, boxes, QByteArray("\x08\x03", 2));
    EXPECT_EQ(toc.section(image, 269), t.lppHeader);
    EXPECT_EQ(toc.section(image, 270), t.layerHeader);
    EXPECT_EQ(toc.section(image, 271), t.shapes);
    // The design box takes each edge from whichever box reaches furthest: left -50 and top 3000
    // from the second, bottom 0 and right 1000 from the first. These 16 bytes are the ones that
    // hold the empty box in the stored template.
    EXPECT_EQ(toc.section(image, 306).mid(388, 16), words({quint32(-50), 0, 1000, 3000}));

    // Our reader takes the file: its cell name and its tables.
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image)) << db.error().toStdString();
    ASSERT_EQ(db.strings().size(), 1);
    EXPECT_EQ(db.strings().text(0), "top");
    EXPECT_EQ(db.objectTableTypes().value(269), 24u);
    EXPECT_EQ(db.objectTableTypes().value(270), 25u);
    EXPECT_EQ(db.objectTableTypes().value(271), 26u);
}

// The image goes on in the buffer its coordinates were gathered in where the
// room kept ahead of them holds what comes first, else they are copied in:
// either way the file holds the same shape table and reads back whole, and a
// copy of the boxes the caller keeps is left as it was.
TEST(WriteBoxFile, ImageAroundTheCoordinatesHoldsTheSameTables)
{
    QList<oa::ObjBox> boxes;
    for (int i = 0; i < 100; ++i)
        boxes.append({i * 200, -i * 30, i * 200 + 100, -i * 30 + 50});
    // The bytes are copied out because the object they come from lasts only for this statement.
    const QByteArray coordinates = onePair(3, 1, boxes).coordinates().toByteArray();
    const QByteArray shapeTable = boxShapeTables(3, 1, boxes).shapes;
    // Each case steers the build another way: everything fits the room in front, the name alone is
    // three times that room, the buffer must grow because 100 boxes arrive where one was
    // announced, or a second holder still needs the coordinates.
    const struct {
        const char* name;
        QString cellName;
        qsizetype announced; // the shapes the gatherer makes room for first
        bool callerKeepsCopy;
    } cases[] = {
        {"room for what comes first", "top", boxes.size(), false},
        {"a cell name longer than the room", QString(3 * oa::CompactBoxes::kImageFrameBytes, QChar('c')),
            boxes.size(), false},
        {"more boxes than announced", "top", 1, false},
        {"the caller keeps a copy", "top", boxes.size(), true},
    };
    for (const auto& c : cases) {
        oa::CompactBoxes compact(c.announced);
        for (const oa::ObjBox& b : boxes)
            compact.add(3, 1, b, oa::CompactBoxes::kBoxType);
        // The copy has to be made before the move below. In the other cases an empty object stands
        // in, so that nobody else holds the gathered boxes.
        const oa::CompactBoxes kept = c.callerKeepsCopy ? compact : oa::CompactBoxes(0);
        // Moving hands the boxes over, which lets the build go on in their buffer. The variable
        // compact must not be used after this.
        const QByteArray image = oa::buildBoxDesignImage(c.cellName, std::move(compact), kClock, false);
        EXPECT_EQ(readToc(image).section(image, 271), shapeTable) << c.name;
        if (c.callerKeepsCopy) {
            // Writing the image must not show through in the copy, even if both started out on the
            // same storage.
            EXPECT_EQ(kept.coordinates(), coordinates) << c.name;
        }
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(image)) << c.name << ": " << db.error().toStdString();
        ASSERT_EQ(db.strings().size(), 1) << c.name;
        EXPECT_EQ(db.strings().text(0), c.cellName) << c.name;
        const QList<oa::ShapeRecord> shapes = oatest::shapeRecords(db.shapes());
        ASSERT_EQ(shapes.size(), boxes.size()) << c.name;
        EXPECT_EQ(shapes.first().bbox, boxes.first()) << c.name;
        EXPECT_EQ(shapes.last().bbox, boxes.last()) << c.name;
    }
}

// A count above two million is believed where the file holds the rows: a
// layout of more shapes than that reads back whole, not as a handful.
TEST(WriteBoxFile, MoreThanTwoMillionBoxesReadBackWhole)
{
    constexpr int kBoxes = 2100000;
    QList<oa::ObjBox> boxes;
    boxes.reserve(kBoxes);
    // A grid of 1000 boxes per row gives each box a place of its own. The last one, at column 999
    // and row 2099, has its corner at 199800, 419800.
    for (int i = 0; i < kBoxes; ++i)
        boxes.append({(i % 1000) * 200, (i / 1000) * 200, (i % 1000) * 200 + 100, (i / 1000) * 200 + 50});
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(oa::buildBoxDesignImage("big", onePair(3, 1, boxes), kClock, false)));
    const QList<oa::ShapeRecord> shapes = oatest::shapeRecords(db.shapes());
    // The size is asserted, not just expected, because last() below needs a list that isn't empty.
    ASSERT_EQ(shapes.size(), kBoxes);
    EXPECT_EQ(shapes.last().bbox, boxes.last());
    EXPECT_EQ(shapes.last().index, kBoxes - 1);
}

TEST(WriteBoxFile, FastPathAcceptance)
{
    // The net and pin fields keep their defaults here, which stand for a shape with neither.
    auto shape = [](quint8 kind, qint32 layer, qint32 purpose) {
        oa::WriteShapeRecord s;
        s.kind = kind;
        s.layer = layer;
        s.purpose = purpose;
        s.bbox = {0, 0, 10, 10};
        return s;
    };
    oa::WriteShapeRecord netted = shape(oa::WriteShapeKind::Box, 1, 0);
    // Index 0 already names a net, so it is enough to make the shape a netted one; the same goes
    // for the pin below.
    netted.netIndex = 0;
    oa::WriteShapeRecord pinned = shape(oa::WriteShapeKind::Box, 1, 0);
    pinned.pinIndex = 0;
    const struct {
        const char* name;
        QList<oa::WriteShapeRecord> shapes;
        bool accepted;
        QByteArray kinds;
    } cases[] = {
        {"no shapes", {}, false, {}},
        {"box and ellipse", {shape(0, 1, 0), shape(5, 1, 0)}, true, QByteArray("\x08\x03", 2)},
        {"second layer", {shape(0, 1, 0), shape(0, 2, 0)}, false, {}},
        {"second purpose", {shape(0, 1, 0), shape(0, 1, 1)}, false, {}},
        {"a text", {shape(0, 1, 0), shape(3, 1, 0)}, false, {}},
        {"a net", {shape(0, 1, 0), netted}, false, {}},
        {"a pin", {pinned}, false, {}},
    };
    for (const auto& c : cases) {
        const oa::CompactBoxes boxes = oa::CompactBoxes::of(c.shapes);
        // Both parts are needed. Shapes on a second layer may still qualify for gathering, but
        // they make two pairs, and this test accepts one pair only.
        EXPECT_EQ(boxes.qualifies() && boxes.pairs().size() == 1, c.accepted) << c.name;
        if (c.accepted) {
            EXPECT_EQ(boxes.types(), c.kinds) << c.name;
            EXPECT_EQ(boxes.size(), c.shapes.size()) << c.name;
            EXPECT_EQ(boxes.pairs().first().layer, 1) << c.name;
            EXPECT_EQ(boxes.pairs().first().purpose, 0) << c.name;
        }
    }
}

} // namespace

namespace {

// The save's check and gather of a list one shape at a time, as the writer
// made it before it gathered in runs: the answer the runs must give.
struct OneByOne {
    oa::CompactBoxes boxes{0};
    oa::ShapeInputCheck check;
    bool whole = false; // every shape was gathered

    OneByOne(const QList<oa::WriteShapeRecord>& shapes, bool checked)
        : boxes(shapes.size())
    {
        qsizetype i = 0;
        // The order of the conditions decides what gets reported. A shape is checked before it is
        // added, and the loop ends at the first refusal of either kind. With a text at 9 and a bad
        // layer at 30, the text stops it and the later fault is never recorded.
        while (i < shapes.size() && (!checked || check.take(i, shapes[i])) && boxes.add(shapes[i]))
            ++i;
        whole = i == shapes.size();
    }
};

oa::WriteShapeRecord boxOn(qint32 layer, qint32 purpose, qint32 at, quint8 kind = oa::WriteShapeKind::Box)
{
    oa::WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    s.purpose = purpose;
    // The box depends on both position and layer, so a shape put in the wrong place or counted to
    // the wrong pair changes the result. Position 10 on layer 2 gives 10, -10, 15, -3.
    s.bbox = {at, -at, at + 3 + layer, 7 - at};
    return s;
}

// `count` shapes, the pair of shape i from `pairOf(i)` (a layer, purpose 0).
template <typename PairOf>
QList<oa::WriteShapeRecord> boxesOn(qsizetype count, PairOf pairOf)
{
    // Shapes 4, 9, 14 and so on are ellipses, which makes the type bytes vary along the list.
    QList<oa::WriteShapeRecord> shapes;
    for (qsizetype i = 0; i < count; ++i)
        shapes.append(boxOn(pairOf(i), 0, qint32(i), i % 5 == 4 ? oa::WriteShapeKind::Ellipse : oa::WriteShapeKind::Box));
    return shapes;
}

QList<oa::WriteShapeRecord> with(QList<oa::WriteShapeRecord> shapes, qsizetype at, const oa::WriteShapeRecord& s)
{
    // The list came in by value, so the caller's list stays as it was and calls can be nested. The
    // position must lie inside the list.
    shapes[at] = s;
    return shapes;
}

} // namespace

// Gathered in runs side by side, a list gives what it gives one shape at a
// time, however it is cut: boxes, types, pair numbers in order of first use,
// pair extents and counts, and the first shape that cannot be stored.
TEST(WriteBoxFile, RunsSideBySideGatherWhatOneShapeAtATimeGathers)
{
    // 41 is prime, so none of the run counts from 2 to 9 divides it evenly and the runs have to
    // differ in length.
    const qsizetype n = 41;
    oa::WriteShapeRecord text = boxOn(1, 0, 0, oa::WriteShapeKind::Text);
    oa::WriteShapeRecord netted = boxOn(1, 0, 0);
    netted.netIndex = 0;
    const oa::WriteShapeRecord badLayer = boxOn(-1, 0, 0);
    // Inside this test the name hides the helper function onePair used by the tests above.
    const auto onePair = boxesOn(n, [](qsizetype) { return 1; });
    // Some lists fail only when the runs are joined. For the fifth pair over two halves, shapes 0
    // to 19 use layers 1 to 3 and the rest use 4 and 5, so neither half alone has more than three
    // pairs.
    const struct {
        const char* name;
        // In the list whose order changes late, layers 1 and 2 alternate up to shape 29, then 4, 3
        // and 2 follow. The pairs must come out as 1, 2, 4, 3, although a run starting at shape 30
        // meets 4 first.
        QList<oa::WriteShapeRecord> shapes;
    } cases[] = {
        {"one pair", onePair},
        {"one box", boxesOn(1, [](qsizetype) { return 2; })},
        {"pairs met in another order late in the list", boxesOn(n, [](qsizetype i) { return i < 30 ? 1 + int(i % 2) : 4 - int(i % 3); })},
        {"four pairs, the last at the end", with(boxesOn(n, [](qsizetype i) { return 1 + int(i % 3); }), n - 1, boxOn(9, 0, 5))},
        {"a fifth pair at the end", with(boxesOn(n, [](qsizetype i) { return 1 + int(i % 4); }), n - 1, boxOn(9, 0, 5))},
        {"a fifth pair over two halves", boxesOn(n, [](qsizetype i) { return i < n / 2 ? 1 + int(i % 3) : 4 + int(i % 2); })},
        {"a text first", with(onePair, 0, text)},
        {"a text in the middle", with(onePair, 23, text)},
        {"a text last", with(onePair, n - 1, text)},
        {"a netted box", with(onePair, 17, netted)},
        {"a purpose of its own", with(onePair, 11, boxOn(1, 2, 11))},
        {"a shape that cannot be stored first", with(onePair, 0, badLayer)},
        {"a shape that cannot be stored late", with(onePair, 37, badLayer)},
        {"a shape that cannot be stored after a text", with(with(onePair, 30, badLayer), 9, text)},
        {"a shape that cannot be stored before a text", with(with(onePair, 9, badLayer), 30, text)},
        {"a shape that cannot be stored after a fifth pair",
            with(with(boxesOn(n, [](qsizetype i) { return 1 + int(i % 4); }), 35, badLayer), 33, boxOn(9, 0, 5))},
    };
    for (const auto& c : cases) {
        for (const bool checked : {false, true}) {
            const OneByOne expected(c.shapes, checked);
            // The one-box list meets more runs than it has shapes, so some runs have nothing to
            // gather.
            for (int runs = 1; runs <= 9; ++runs) {
                const std::string at = std::string(c.name) + (checked ? ", checked" : "") + ", runs " + std::to_string(runs);
                oa::ShapeInputCheck check;
                const oa::CompactBoxes boxes = oa::CompactBoxes::of(c.shapes, checked ? &check : nullptr, runs);
                // This holds without checking too: neither check object is then used, and both
                // keep their starting value.
                EXPECT_EQ(check.firstFaulty, expected.check.firstFaulty) << at;
                ASSERT_EQ(boxes.qualifies(), expected.whole && expected.boxes.qualifies()) << at;
                if (!boxes.qualifies()) {
                    // A refused list must come back empty, without the boxes of those runs that
                    // did succeed.
                    EXPECT_EQ(boxes.size(), 0) << at;
                    continue;
                }
                EXPECT_EQ(boxes.size(), expected.boxes.size()) << at;
                EXPECT_EQ(boxes.coordinates(), expected.boxes.coordinates()) << at;
                EXPECT_EQ(boxes.types(), expected.boxes.types()) << at;
                EXPECT_EQ(boxes.pairIndexes(), expected.boxes.pairIndexes()) << at;
                const QList<oa::MultiLppRow> pairs = boxes.pairs(), expectedPairs = expected.boxes.pairs();
                // The loop below indexes both lists with k, so unequal sizes have to end the test
                // here.
                ASSERT_EQ(pairs.size(), expectedPairs.size()) << at;
                for (qsizetype k = 0; k < pairs.size(); ++k) {
                    EXPECT_EQ(pairs[k].layer, expectedPairs[k].layer) << at;
                    EXPECT_EQ(pairs[k].purpose, expectedPairs[k].purpose) << at;
                    EXPECT_EQ(pairs[k].bbox, expectedPairs[k].bbox) << at;
                    EXPECT_EQ(pairs[k].count, expectedPairs[k].count) << at;
                }
            }
        }
    }
}
