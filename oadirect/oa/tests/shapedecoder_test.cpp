// The shape decoder on small built layouts: which rows become shapes, their
// layer-purpose pairs, points, texts, curves and path segments; and its
// column readers on raw bytes.

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oashapedecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace oatest;
using oa::ObjBox;
using oa::ObjPoint;
using oa::PointSource;
using oa::ShapeRecord;

namespace {

using Points = QList<ObjPoint>;

QList<ShapeRecord> decodeShapes(oa::OaDatabase& db, const QByteArray& image)
{
    EXPECT_TRUE(db.loadData(image)) << db.error().toStdString();
    return shapeRecords(db.shapes());
}

const ShapeRecord* byIndex(const QList<ShapeRecord>& shapes, qint32 index)
{
    for (const ShapeRecord& s : shapes)
        if (s.index == index)
            return &s;
    return nullptr;
}

// Pairs: 1 layer 5 purpose 1; 2 layer 0 with layer header 3 (mask 6 -> layer
// 5); 3 reserved purpose 20 (drawing); 4 layer 0 purpose 0; 5 reserved
// purpose 19 (fill).
LayoutFixture pairsFixture()
{
    LayoutFixture f;
    f.lpps = {{6, 22}, {0, 22, 3}, {3, 20}, {0, 21}, {3, 19}};
    f.headerLayers = {0, 0, 0, 0};
    f.headerMasks = {0, 0, 0, 6};
    return f;
}

TEST(ShapeRows, DrawableRowsOnTheirPairs)
{
    LayoutFixture f = pairsFixture();
    f.rows = {
        {8, {0, 0, 100, 50}, 1},                  // 0 kept
        {8, {10, 0, 10, 50}, 1},                  // 1 rectangle of zero width
        {8, {0, 0, 100, 50}, 1, 0, true},         // 2 deleted
        {8, {0, 0, 100, 50}, 0},                  // 3 no pair
        {8, {0, 0, 100, 50}, 4},                  // 4 layer 0 purpose 0, like any other pair
        {9, {0, 0, 100, 50}, 4},                  // 5 a text there too
        {8, {0, 0, 100, 50}, 3},                  // 6 reserved purpose
        {8, {0, 0, 100, 50}, 2},                  // 7 layer through the layer header
        {2, {5, 5, 5, 5}, 1},                     // 8 a dot may have no area
        {3, {0, 0, 10, 20}, 1},                   // 9 ellipse outline
        {8, {0, 0, 100, 50}, 5},                  // 10 another reserved purpose
    };
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    QList<qint32> kept;
    for (const ShapeRecord& s : shapes)
        kept << s.index;
    EXPECT_EQ(kept, (QList<qint32>{0, 4, 5, 6, 7, 8, 9, 10}));

    struct Expect {
        qint32 row;
        quint8 subType;
        quint32 layer, purpose;
        bool reserved;
        quint8 code; // the reserved purpose as stored, for a writer to store again
    };
    for (const Expect& e : {Expect{0, 8, 5, 1, false, 0}, Expect{4, 8, 0, 0, false, 0}, Expect{5, 9, 0, 0, false, 0},
             Expect{6, 8, 2, 0, true, 20}, Expect{7, 8, 5, 1, false, 0}, Expect{8, 2, 5, 1, false, 0},
             Expect{10, 8, 2, 0, true, 19}}) {
        const ShapeRecord* s = byIndex(shapes, e.row);
        ASSERT_TRUE(s) << e.row;
        EXPECT_EQ(s->subType, e.subType) << e.row;
        EXPECT_EQ(s->layer, e.layer) << e.row;
        EXPECT_EQ(s->purpose, e.purpose) << e.row;
        EXPECT_EQ(s->reservedPurpose, e.reserved) << e.row;
        EXPECT_EQ(s->reservedCode, e.code) << e.row;
        EXPECT_TRUE(s->hasLpp);
    }
    const ShapeRecord* ellipse = byIndex(shapes, 9);
    ASSERT_EQ(ellipse->points.size(), 33);
    EXPECT_EQ(ellipse->pointSource, PointSource::Computed);
    EXPECT_EQ(ellipse->points[0], (ObjPoint{10, 10}));
    EXPECT_EQ(ellipse->points[8], (ObjPoint{5, 20}));
    EXPECT_EQ(ellipse->points[16], (ObjPoint{0, 10}));
    EXPECT_EQ(ellipse->points[24], (ObjPoint{5, 0}));
    EXPECT_EQ(ellipse->points[32], (ObjPoint{10, 10}));

    const QList<oa::LppHeaderRecord>& pairs = db.lppHeaders();
    ASSERT_EQ(pairs.size(), 5);
    EXPECT_EQ(pairs[1].layer, 5u); // from the layer header's mask column
    EXPECT_EQ(pairs[1].layerHeader, 3u);
    EXPECT_TRUE(pairs[2].reservedPurpose);
    EXPECT_EQ(pairs[2].reservedCode, 20);
    EXPECT_EQ(pairs[3].purpose, 0u);
    EXPECT_FALSE(pairs[3].reservedPurpose);
    EXPECT_EQ(pairs[3].reservedCode, 0);
    EXPECT_EQ(pairs[4].reservedCode, 19);
    EXPECT_EQ(db.layerHeaders().size(), 4);
}

// Boxes are read in the file's byte order (the index columns beside them are
// little-endian in either), each row's four words whole.
TEST(ShapeRows, BoxesInEitherByteOrder)
{
    for (const bool opposite : {false, true}) {
        LayoutFixture f;
        f.opposite = opposite;
        f.rows = {{8, {-100, 0, 100, 50}, 1}, {2, {5, 5, 5, 5}, 1}, {8, {-0x10000, 0x102, 0x20000, 0x10203}, 1}};
        oa::OaDatabase db;
        const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
        ASSERT_EQ(shapes.size(), 3) << opposite;
        EXPECT_EQ(shapes[0].bbox, (ObjBox{-100, 0, 100, 50})) << opposite;
        EXPECT_EQ(shapes[1].bbox, (ObjBox{5, 5, 5, 5})) << opposite;
        EXPECT_EQ(shapes[2].bbox, (ObjBox{-0x10000, 0x102, 0x20000, 0x10203})) << opposite;
    }
}

TEST(ShapeRows, ACountBeyondTheTableReservesNoMoreThanItHolds)
{
    // A damaged row count of a million in a table of three rows: whatever
    // the rows read past the real ones give (here a format error), no room is
    // taken for a million records.
    LayoutFixture f;
    f.rows = {{8, {0, 0, 100, 50}, 1}, {8, {0, 0, 10, 20}, 1}, {2, {5, 5, 5, 5}, 1}};
    f.numUsed = 1000000;
    const QByteArray image = f.build();
    oa::OaDatabase db;
    ASSERT_TRUE(db.loadData(image));
    oa::OaShapeDecoder decoder;
    try {
        decoder.decode(image, false, db.toc(), db.strings());
    } catch (const oa::OaError&) {
    }
    EXPECT_LT(decoder.shapes.capacity(), image.size());
}

TEST(ShapePoints, ArraysThroughTheMemberTable)
{
    LayoutFixture f;
    f.rows = {
        {4, {0, 0, 10, 5}, 1, 1},           // 0 line from its array, kept as stored
        {7, {0, 0, 5, 5}, 1, 1},            // 1 polygon
        {5, {-10, -10, 1010, 510}, 1, 1},   // 2 path; its width from the attribute column
        {4, {100, 100, 200, 150}, 1, 2},    // 3 line whose array does not span its box
        {6, {0, -5, 50, 5}, 1, 2},          // 4 path segment without a segment sub-table: a path
    };
    f.shapeColumns = {
        {778, pointDataSubTable({{{0, 0}, {10, 5}}, {{0, 0}, {1, 1}}})},
        {779, pointDataSubTable({{{0, 0}, {1000, 0}, {1000, 500}}, {{0, 0}, {50, 0}}}, 772,
                  {{768, markedColumn({21, 11}, 8)}})},
        {780, pointDataSubTable({{{5, 0}, {5, 5}, {0, 0}}})},
    };
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), 5);
    EXPECT_EQ(shapes[0].points, (Points{{0, 0}, {10, 5}}));
    EXPECT_EQ(shapes[0].pointSource, PointSource::Stored);
    EXPECT_EQ(shapes[1].points, (Points{{5, 0}, {5, 5}, {0, 0}}));
    EXPECT_EQ(shapes[2].points, (Points{{0, 0}, {1000, 0}, {1000, 500}}));
    EXPECT_TRUE(shapes[2].hasWidth);
    EXPECT_EQ(shapes[2].width, 20u);
    // No point data fits: the line is made from its box and says so.
    EXPECT_EQ(shapes[3].points, (Points{{100, 150}, {200, 100}}));
    EXPECT_EQ(shapes[3].pointSource, PointSource::FromBox);
    EXPECT_EQ(shapes[4].subType, 5);
    EXPECT_EQ(shapes[4].points, (Points{{0, 0}, {50, 0}}));
    EXPECT_EQ(shapes[4].width, 10u);

    const QString dump = db.dumpText(oa::DumpOptions());
    EXPECT_TRUE(dump.contains(QStringLiteral("shape #4 Line ((100,100) (200,150)) on 5/1, pointArray( (100,150) "
                                             "(200,100) ) made from its box\n")))
        << dump.toStdString();
}

// A member table is taken only when every entry present has a status word
// that can describe an array, whatever width the words are stored in.
TEST(ShapePoints, AMemberTableIsTakenOnlyWithPlausibleStatusWords)
{
    const struct {
        const char* name;
        int width;
        quint32 stored; // the word of an entry after the line's
        bool taken;
    } cases[] = {
        {"no array, stored as 0", 1, 0, true},
        {"no array, stored as 1", 2, 1, true},
        {"two points, in a byte", 1, 9, true},
        {"fewer than two points, in a byte", 1, 8, false},
        {"fewer than two points, in two bytes", 2, 2, false},
        {"the largest word of two bytes", 2, 0xFFFF, true},
        {"below the limit, in four bytes", 4, 800004, true},
        {"at the limit, in four bytes", 4, 800005, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutFixture f;
        f.rows = {{4, {0, 0, 10, 5}, 1, 1}};
        f.shapeColumns = {{778, pointDataSubTable({{{0, 0}, {10, 5}}}, 768, {}, {c.width, {c.stored}})}};
        oa::OaDatabase db;
        const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
        ASSERT_EQ(shapes.size(), 1);
        // Without the member table the line's points come from a search.
        EXPECT_EQ(shapes[0].pointSource == PointSource::Stored, c.taken);
        if (c.taken) {
            EXPECT_EQ(shapes[0].points, (Points{{0, 0}, {10, 5}}));
        }
    }
}

TEST(ShapePoints, ALineFoundByTheColumnSearchKeepsItsPoints)
{
    // No member table: the column is searched for an array spanning the box.
    // (Its first bytes decode to values far outside the box.)
    LayoutFixture f;
    f.rows = {{4, {0, 0, 10, 5}, 1, 1}};
    f.shapeColumns = {{778, QByteArray(16, '\x7e') + packedPoints({{0, 0}, {10, 5}}) + QByteArray(64, '\x7e')}};
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), 1);
    EXPECT_EQ(shapes[0].pointSource, PointSource::Searched);
    // As stored, not turned into the box's other diagonal.
    EXPECT_EQ(shapes[0].points, (Points{{0, 0}, {10, 5}}));
}

// What the column search accepts: an array inside the shape's box (a path's
// centre line lies inside its outline, so no margin around the box is
// needed, and an array outside it is some other shape's), kept in the order
// stored, polygons too.
TEST(ShapePoints, TheColumnSearchTakesArraysInsideTheBoxAsStored)
{
    const QByteArray filler(16, '\x7e'); // decodes to values far outside any box here
    constexpr qint32 kMin = std::numeric_limits<qint32>::min();
    constexpr qint32 kMax = std::numeric_limits<qint32>::max();
    const struct {
        const char* what;
        quint8 subType;
        ObjBox box;
        Points stored;
        Points expected; // empty: nothing accepted
    } cases[] = {
        {"polygon, last point before the first", 7, {0, 0, 5, 5}, {{5, 0}, {5, 5}, {0, 0}}, {{5, 0}, {5, 5}, {0, 0}}},
        {"path inside its outline", 5, {-10, -10, 110, 10}, {{0, 0}, {100, 0}}, {{0, 0}, {100, 0}}},
        {"path starting 40 units past its box", 5, {-10, -10, 110, 10}, {{150, 0}, {150, 5}}, {}},
        // Boxes at the ends of the coordinate range: a point at the other
        // end, or just past the box, must not wrap into it.
        {"path ending on the top of the range", 5, {kMax - 100, -10, kMax, 10}, {{kMax - 50, 0}, {kMax, 0}},
            {{kMax - 50, 0}, {kMax, 0}}},
        {"path reaching across the range from a box at its bottom", 5, {kMin, -10, kMin + 100, 10},
            {{kMin + 20, 0}, {kMax, 0}}, {}},
        {"path stepping just below a box at the bottom of the range", 5, {kMin + 10, -10, kMin + 100, 10},
            {{kMin + 20, 0}, {kMin + 5, 0}}, {}},
    };
    for (const auto& c : cases) {
        LayoutFixture f;
        f.rows = {{c.subType, c.box, 1, 1}};
        const quint64 member = c.subType == 7 ? 780 : 779;
        f.shapeColumns = {{member, filler + packedPoints(c.stored) + QByteArray(64, '\x7e')}};
        oa::OaDatabase db;
        const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
        ASSERT_EQ(shapes.size(), 1) << c.what;
        EXPECT_EQ(shapes[0].points, c.expected) << c.what;
        EXPECT_EQ(shapes[0].pointSource, c.expected.isEmpty() ? PointSource::None : PointSource::Searched) << c.what;
    }
}

// A text sub-table: string keys, heights, origins, alignments, orientations,
// fonts and display flags, one entry per text.
QByteArray textSubTable(const QList<quint32>& keys, const QList<quint32>& heights, const QList<ObjPoint>& origins,
    const QByteArray& alignments, const QByteArray& orientations, const QByteArray& fonts, const QByteArray& flags)
{
    QList<quint32> storedKeys, storedHeights;
    for (quint32 k : keys)
        storedKeys << k + 1;
    for (quint32 h : heights)
        storedHeights << h + 1;
    QByteArray originColumn = zeros(12);
    for (const ObjPoint& p : origins)
        originColumn += le4(quint32(p.x)) + le4(quint32(p.y));
    return subTable({{3, le4(quint32(keys.size())) + le4(0)}, {768, le4(0) + le4(16) + le4(1) + le4(0) + flags},
        {770, markedColumn(storedKeys, 8)}, {771, markedColumn(storedHeights, 8)}, {772, originColumn},
        {773, zeros(12) + alignments}, {774, zeros(12) + orientations}, {775, zeros(12) + fonts}});
}

TEST(ShapeText, AttributesAndExtentEstimate)
{
    LayoutFixture f;
    f.lpps = {{6, 22}, {7, 22}, {8, 22}}; // texts of one string at one place differ by layer
    f.strings = {QStringLiteral("AB"), QStringLiteral("x")}; // keys 0 and 3
    f.rows = {
        {9, {90, 99, 110, 101}, 1, 1},  // horizontal and too thin: the y range is estimated
        {9, {99, 90, 101, 110}, 2, 2},  // vertical and too narrow: the x range is estimated
        {9, {0, 0, 40, 20}, 1, 3},      // unusable origin; font code 9
        {10, {0, 0, 40, 20}, 3, 1},     // evaluated text with an empty string of its own
    };
    const QByteArray plain = textSubTable({0, 0, 3}, {10, 10, 0},
        {{100, 100}, {100, 100}, {qint32(oa::kUnsetCoordinate), 5}}, QByteArray("\x04\x04\x00", 3),
        QByteArray("\x00\x01\x00", 3), QByteArray("\x03\x05\x09", 3), QByteArray("\x07\x02\x00", 3));
    const QByteArray evaluated = textSubTable({1000}, {4}, {{7, 7}}, QByteArray("\x00", 1), QByteArray("\x00", 1),
        QByteArray("\x00", 1), QByteArray("\x06", 1));
    f.shapeColumns = {{782, plain}, {783, evaluated}};
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), 4);

    const ShapeRecord& h = shapes[0];
    EXPECT_EQ(h.text, QStringLiteral("AB"));
    EXPECT_EQ(h.height, 10);
    EXPECT_EQ(h.alignment, 4);
    EXPECT_EQ(h.origin, (ObjPoint{100, 100}));
    EXPECT_EQ(h.bbox, (ObjBox{90, 91, 110, 105}));
    EXPECT_EQ(h.font, QStringLiteral("roman"));
    EXPECT_TRUE(h.overbar && h.visible && h.drafting);

    EXPECT_EQ(shapes[1].orientation, 1);
    EXPECT_EQ(shapes[1].bbox, (ObjBox{95, 90, 109, 110}));
    EXPECT_FALSE(shapes[1].overbar || shapes[1].drafting);

    EXPECT_EQ(shapes[2].text, QStringLiteral("x"));
    EXPECT_EQ(shapes[2].origin, (ObjPoint{0, 20})); // the box's upper-left corner
    EXPECT_EQ(shapes[2].font, QStringLiteral("stick"));
    EXPECT_EQ(shapes[2].bbox, (ObjBox{0, 0, 40, 20})); // height 0: no estimate

    EXPECT_EQ(shapes[3].subType, 10);
    EXPECT_EQ(shapes[3].text, QStringLiteral("AB")); // from the ordinary text sub-table
}

// The estimate needs a text that is more than white space. ASCII texts are
// measured where they lie, others as made: both trims must agree.
TEST(ShapeText, ExtentEstimateOnlyForTextsBeyondWhiteSpace)
{
    const struct {
        QString text;
        bool estimated;
    } cases[] = {
        {QStringLiteral("AB"), true},
        {QStringLiteral(" \tAB\r\n"), true},
        {QStringLiteral(" \t\n\v\f\r"), false},
        {QStringLiteral("\x1f"), true}, // a control character, no white space
        {QString(QChar(0x00e9)), true},
        {QString(QChar(0x00a0)) + QChar(0x2003), false}, // no-break and em spaces
        {QString(QChar(0x00a0)) + QLatin1Char('A'), true},
    };
    LayoutFixture f;
    f.lpps = {{6, 22}};
    QList<quint32> keys, heights;
    QList<ObjPoint> origins;
    quint32 key = 0;
    for (const auto& c : cases) {
        f.strings << c.text;
        keys << key;
        key += quint32(c.text.toUtf8().size()) + 1;
        heights << 10;
        origins << ObjPoint{100, 100};
        f.rows.append({9, {90, 99, 110, 101}, 1, quint32(f.rows.size() + 1)}); // horizontal and too thin
    }
    const qsizetype n = keys.size();
    f.shapeColumns = {{782, textSubTable(keys, heights, origins, QByteArray(n, '\x04'), QByteArray(n, '\0'),
                                QByteArray(n, '\0'), QByteArray(n, '\0'))}};
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), n);
    for (qsizetype i = 0; i < n; ++i) {
        EXPECT_EQ(shapes[i].text, cases[i].text) << i;
        const ObjBox expected = cases[i].estimated ? ObjBox{90, 91, 110, 105} : ObjBox{90, 99, 110, 101};
        EXPECT_EQ(shapes[i].bbox, expected) << i;
    }
}

TEST(ShapeText, RepeatedTextsAndTextDisplays)
{
    LayoutFixture f;
    f.lpps = {{6, 22}, {7, 22}};
    f.strings = {QStringLiteral("A"), QStringLiteral("B")}; // keys 0 and 2
    const QList<std::pair<quint32, quint32>> rows = {{1, 0}, {1, 2}, {1, 0}, {1, 0}, {2, 0}}; // (pair, key)
    QList<quint32> keys, heights;
    QList<ObjPoint> origins;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        f.rows.append({9, {0, 0, 40, 20}, rows[i].first, quint32(i + 1)});
        keys << rows[i].second;
        heights << 0;
        origins << ObjPoint{5, 5};
    }
    // A text display whose sub-data index is that of the first text: it
    // counts rows of another table.
    f.rows.append({11, {0, 0, 40, 20}, 1, 1});
    const QByteArray none = zeros(rows.size());
    f.shapeColumns = {{782, textSubTable(keys, heights, origins, none, none, none, none)}};
    oa::OaDatabase db;
    QStringList kept;
    for (const ShapeRecord& s : decodeShapes(db, f.build()))
        kept << QStringLiteral("%1:%2:%3,%4").arg(s.index).arg(s.text).arg(s.origin.x).arg(s.origin.y);
    // Every stored text is a text of its own, also one repeating the text
    // before it at its place; the display copies no text's string or place.
    EXPECT_EQ(kept, (QStringList{"0:A:5,5", "1:B:5,5", "2:A:5,5", "3:A:5,5", "4:A:5,5", "5::0,0"}));
}

// A text keeps its string in the file's string table: a list kept after its
// database and image are gone must still hand it out.
TEST(ShapeText, AListKeptAfterItsDatabaseStillHasItsTexts)
{
    oa::ShapeList kept;
    {
        LayoutFixture f;
        f.lpps = {{6, 22}};
        f.strings = {QStringLiteral("VDD"), QStringLiteral("VSS")}; // keys 0 and 4
        f.rows = {{9, {0, 0, 40, 20}, 1, 1}, {9, {0, 0, 40, 20}, 1, 2}};
        const QByteArray none = zeros(2);
        f.shapeColumns = {{782, textSubTable({4, 0}, {0, 0}, {{5, 5}, {6, 6}}, none, none, none, none)}};
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(f.build())) << db.error().toStdString();
        kept = db.shapes();
    }
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].text(), QStringLiteral("VSS"));
    EXPECT_EQ(kept[1].text(), QStringLiteral("VDD"));
    EXPECT_EQ(kept[1].toRecord().text, QStringLiteral("VDD"));
}

TEST(ShapeCurves, ArcsAndDonuts)
{
    LayoutFixture f;
    f.rows = {
        {0, {-100, -100, 100, 100}, 1, 1},  // quarter arc
        {0, {-100, -100, 100, 100}, 1, 2},  // equal angles: no arc
        {1, {-10, -10, 10, 10}, 1, 1},      // donut
        {1, {-10, -10, 10, 10}, 1, 2},      // inner radius not below the outer: no outline
    };
    const double quarter = std::acos(0.0);
    QByteArray centres = zeros(12);
    for (int i = 0; i < 2; ++i)
        centres += le4(0) + le4(0);
    f.shapeColumns = {
        {774, subTable({{3, le4(2) + le4(0)}, {769, zeros(12) + f8(0) + f8(1)}, {770, zeros(12) + f8(quarter) + f8(1)}})},
        {775, subTable({{3, le4(2) + le4(0)}, {768, centres}, {769, markedColumn({6, 11}, 8)},
                  {770, markedColumn({11, 6}, 8)}})},
    };
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), 3);
    const Points& arc = shapes[0].points;
    ASSERT_EQ(arc.size(), 17);
    EXPECT_EQ(arc.first(), (ObjPoint{100, 0}));
    EXPECT_EQ(arc.last(), (ObjPoint{0, 100}));
    const Points& donut = shapes[1].points;
    ASSERT_EQ(donut.size(), 42);
    EXPECT_EQ(donut[0], (ObjPoint{10, 0}));
    EXPECT_EQ(donut[5], (ObjPoint{0, 10}));
    EXPECT_EQ(donut[20], (ObjPoint{10, 0}));
    EXPECT_EQ(donut[21], (ObjPoint{5, 0}));
    EXPECT_EQ(donut[36], (ObjPoint{0, 5}));
    EXPECT_EQ(donut[41], (ObjPoint{5, 0}));
    EXPECT_TRUE(shapes[2].points.isEmpty());
}

// An arc's own box is its extent; the ellipse it lies on is stored beside its
// angles. An ellipse that is no box makes the arc undecodable rather than
// drawn on its extent, and angles that are no numbers make no arc.
TEST(ShapeCurves, ArcsLieOnTheirStoredEllipse)
{
    LayoutFixture f;
    f.rows = {
        {0, {0, 0, 100, 100}, 1, 1}, // a quarter of the circle of radius 100
        {0, {0, 0, 100, 100}, 1, 2}, // its ellipse box is upside down
        {0, {0, 0, 100, 100}, 1, 3}, // its stop angle is no number
    };
    const double quarter = std::acos(0.0);
    auto box = [](qint32 x1, qint32 y1, qint32 x2, qint32 y2) { return le4(x1) + le4(y1) + le4(x2) + le4(y2); };
    f.shapeColumns = {
        {774, subTable({{3, le4(3) + le4(0)},
                  {768, zeros(12) + box(-100, -100, 100, 100) + box(-100, 100, 100, -100) + box(-100, -100, 100, 100)},
                  {769, zeros(12) + f8(0) + f8(0) + f8(0)},
                  {770, zeros(12) + f8(quarter) + f8(quarter) + f8(std::nan(""))}})},
    };
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), 2);
    EXPECT_EQ(shapes[0].ellipse, (oa::ObjBox{-100, -100, 100, 100}));
    EXPECT_EQ(shapes[0].bbox, (oa::ObjBox{0, 0, 100, 100}));
    ASSERT_EQ(shapes[0].points.size(), 17);
    EXPECT_EQ(shapes[0].points.first(), (ObjPoint{100, 0}));
    EXPECT_EQ(shapes[0].points.last(), (ObjPoint{0, 100}));
    EXPECT_TRUE(shapes[1].points.isEmpty());
    EXPECT_FALSE(shapes[1].decodeError.isEmpty());
}

// A segment style: width, begin extension, end extension, begin and end style.
QByteArray segStyle(quint32 width, quint32 beginExt, quint32 endExt, quint32 beginStyle, quint32 endStyle)
{
    return le4(width) + le4(beginExt) + zeros(12) + le4(endExt) + zeros(12) + le4(beginStyle) + le4(endStyle);
}

TEST(ShapeSegments, EndsFollowFromBoxDirectionAndStyle)
{
    struct Case {
        const char* what;
        ObjBox box;
        quint8 direction; // 0 +x, 2 +y, 4 -x, 6 -y
        quint32 style;    // 1-based
        Points points;
        quint8 pathStyle;
        quint8 beginExt, endExt;
    };
    const QList<Case> cases = {
        {"truncated, towards +x", {0, -10, 100, 10}, 0, 1, {{0, 0}, {100, 0}}, 0, 0, 0},
        {"extended, towards -y", {-10, -10, 10, 110}, 6, 2, {{0, 100}, {0, 0}}, 1, 0, 0},
        {"truncated begin, extended end, towards -x", {0, -10, 110, 10}, 4, 3, {{110, 0}, {10, 0}}, 3, 0, 10},
        {"an extension beyond a byte moves the end", {0, -10, 400, 10}, 0, 4, {{0, 0}, {400, 0}}, 0, 0, 0},
        {"a box thicker than the width has no ends", {0, -20, 100, 20}, 0, 1, {}, 0, 0, 0},
        // Bits above the low three are flags of the segment, not its direction.
        {"flag 8, towards +x", {0, -10, 100, 10}, 8, 1, {{0, 0}, {100, 0}}, 0, 0, 0},
        {"flag 8, towards +y", {-10, 0, 10, 100}, 10, 1, {{0, 0}, {0, 100}}, 0, 0, 0},
        {"flag 8, towards -x", {0, -10, 100, 10}, 12, 1, {{100, 0}, {0, 0}}, 0, 0, 0},
        {"flag 8, towards -y", {-10, 0, 10, 100}, 14, 1, {{0, 100}, {0, 0}}, 0, 0, 0},
        {"flags 40, towards +x", {0, -10, 100, 10}, 40, 1, {{0, 0}, {100, 0}}, 0, 0, 0},
        {"flags 40, towards +y", {-10, 0, 10, 100}, 42, 1, {{0, 0}, {0, 100}}, 0, 0, 0},
        {"an odd code is no direction", {0, -10, 100, 10}, 3, 1, {}, 0, 0, 0},
    };
    LayoutFixture f;
    QList<quint32> refs;
    QByteArray directions;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        f.rows.append({6, cases[i].box, 1, quint32(i + 1)});
        refs << cases[i].style;
        directions += char(cases[i].direction);
    }
    const QByteArray styles = le4(0) + le4(0xC0000000u) + segStyle(20, 0, 0, 0, 0) + segStyle(20, 0, 0, 1, 1)
        + segStyle(20, 0, 0, 0, 1) + segStyle(20, 0, 300, 2, 2);
    f.tables = {{65, {{3, le4(4) + le4(0)}, {769, styles}}}};
    f.shapeColumns = {{789, subTable({{3, le4(quint32(cases.size())) + le4(0)}, {770, markedColumn(refs, 8)},
                             {768, zeros(8) + le4(quint32(cases.size())) + le4(1) + le4(1) + directions}})}};
    oa::OaDatabase db;
    const QList<ShapeRecord> shapes = decodeShapes(db, f.build());
    ASSERT_EQ(shapes.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const ShapeRecord& s = shapes[i];
        EXPECT_EQ(s.subType, 5) << c.what;
        EXPECT_EQ(s.points, c.points) << c.what;
        // A segment that cannot be decoded says why, instead of passing for an empty path.
        EXPECT_EQ(s.decodeError.isEmpty(), !c.points.isEmpty()) << c.what << ": " << s.decodeError.toStdString();
        if (c.points.isEmpty())
            continue;
        EXPECT_EQ(s.width, 20u) << c.what;
        EXPECT_EQ(s.pathStyle, c.pathStyle) << c.what;
        EXPECT_EQ(s.beginExt, c.beginExt) << c.what;
        EXPECT_EQ(s.endExt, c.endExt) << c.what;
    }
}

// ---- column readers on raw bytes ------------------------------------------------

oa::OaShapeDecoder decoderOver(const QByteArray& bytes, const oa::StringList& strings = {})
{
    oa::OaShapeDecoder decoder;
    decoder.prepare(bytes, false, strings);
    return decoder;
}

// The pair index column as an index table of any entry width, or without one
// a byte per row after 12 bytes: each row reads its stored entry; a row past
// the table's entries, or without bytes for every row, reads none.
TEST(ShapeColumns, PairIndicesInEveryForm)
{
    auto table = [](quint32 code, const QByteArray& entries) {
        return le4(0xC0000000u) + le4(code) + entries + zeros(32);
    };
    constexpr quint32 kNone = 0xFFFFFFFFu;
    const struct {
        const char* name;
        QByteArray column;
        QList<quint32> pairs; // per row of four
    } cases[] = {
        {"bytes", table(1, QByteArray("\x03\x00\xff\x01", 4)), {3, 0, 255, 1}},
        {"two-byte entries", table(2, le2(3) + le2(0x1234) + le2(9) + le2(0xffff)), {3, 0x1234, 9, 0xffff}},
        {"four-byte entries", table(4, le4(0x12345678) + le4(2) + le4(0) + le4(kNone)), {0x12345678, 2, 0, kNone}},
        // Three fit in a column of the usual 32 bytes and a word.
        {"eight-byte entries, the low word",
            table(8, le4(7) + le4(1) + le4(8) + le4(1) + le4(9) + le4(1) + le4(6) + le4(1)), {7, 8, 9, kNone}},
        {"no table: a byte per row", zeros(12) + QByteArray("\x05\x06\x07\x08", 4), {5, 6, 7, 8}},
        {"no table, and too few bytes", zeros(12) + QByteArray("\x05\x06", 2), {kNone, kNone, kNone, kNone}},
    };
    for (const auto& c : cases) {
        oa::NestedToc toc;
        toc.columnOffsets.insert(770, 0);
        const oa::OaShapeDecoder decoder = decoderOver(c.column);
        const oa::OaShapeDecoder::LppColumn column = decoder.readShapeLppColumn(toc, 0, 4);
        QList<quint32> pairs;
        for (qsizetype row = 0; row < 4; ++row)
            pairs << column[row];
        EXPECT_EQ(pairs, c.pairs) << c.name;
    }
}

TEST(ShapeColumns, IndexTablesAndStrings)
{
    // Index table at +8: stored 0, 1, 2 as clamped references.
    const QByteArray index = zeros(8) + le4(0xC0000000u) + le4(1) + QByteArray("\x00\x01\x02\x00", 4);
    QList<quint32> list;
    EXPECT_TRUE(decoderOver(index).readOaIndexTbl(0, index.size(), list));
    EXPECT_EQ(list.mid(0, 3), (QList<quint32>{0, 0, 1}));

    // An index member table needs its marker at +0 and +4, not at +8.
    const QByteArray unmarked8 = zeros(8) + le4(0) + le4(2) + le2(7) + le2(9);
    EXPECT_TRUE(decoderOver(unmarked8).readIndexMemTbl(0, unmarked8.size(), list));
    EXPECT_EQ(list, (QList<quint32>{7, 9}));
    const QByteArray unmarked0 = le4(0) + le4(2) + le2(7) + le2(9) + zeros(4);
    EXPECT_FALSE(decoderOver(unmarked0).readIndexMemTbl(0, 12, list));

    const oa::OaShapeDecoder strings = decoderOver(QByteArray(16, '\0'), {{4, QStringLiteral("net1")}});
    EXPECT_EQ(strings.lookupString(4), QStringLiteral("net1"));
    EXPECT_EQ(strings.lookupString(5), QStringLiteral("net1")); // one past a stored key
    EXPECT_TRUE(strings.lookupString(0).isEmpty());
}

TEST(ShapeColumns, NestedTableFoundPastAZeroLengthWord)
{
    // Leading word 0: the table of contents is searched from 4 bytes in, and
    // found at 8 (the next multiple of 8): member 3 at column offset 0.
    const QByteArray u64three = le4(3) + le4(0);
    const QByteArray table = le4(0) + zeros(4) + zeros(8) + le4(1) + le4(1) + u64three + zeros(8) + zeros(8);
    oa::NestedToc out;
    EXPECT_TRUE(decoderOver(table).parseNestedToc(0, table.size(), out));
    EXPECT_EQ(out.memberIds, (QList<quint64>{3}));
    // A first count word of 0 gives no members: nothing is found.
    QByteArray empty = table;
    empty.replace(16, 4, le4(0));
    EXPECT_FALSE(decoderOver(empty).parseNestedToc(0, empty.size(), out));
}

TEST(ShapeColumns, SubTableOffsetsNearTheEnd)
{
    QByteArray bytes = zeros(200);
    bytes.replace(80, 4, le4(23));  // too small
    bytes.replace(84, 4, le4(24));
    bytes.replace(88, 4, le4(100));
    bytes.replace(92, 4, le4(120)); // the span itself: too large
    const QByteArray data = bytes;
    const oa::ByteReader reader(data, false);
    EXPECT_EQ(oa::readShapeSubMemOffsets(reader, 0, 120), (QList<qint64>{24, 100}));
    EXPECT_TRUE(oa::readShapeSubMemOffsets(reader, 0, 95).isEmpty());
}

} // namespace
