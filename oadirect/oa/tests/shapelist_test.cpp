// The column store of decoded shapes: every shape reads back as it was
// appended, its points from its own stretch of the shared buffer and its
// attributes and details from the side tables only where it has any.

#include "oashapelist.h"

#include "oaerror.h"
#include "oatypecodes.h"

#include <gtest/gtest.h>

namespace {

using oa::ObjPoint;
using oa::ShapeRecord;

ShapeRecord shape(qint32 index, quint8 subType, QList<ObjPoint> points = {})
{
    ShapeRecord s;
    s.index = index;
    s.subType = subType;
    s.bbox = {index, 0, index + 10, 5};
    s.points = std::move(points);
    return s;
}

TEST(ShapeList, EachShapeReadsBackAsAppended)
{
    ShapeRecord box = shape(0, 8);
    box.layer = 7;
    ShapeRecord polygon = shape(1, 7, {{0, 0}, {5, 0}, {5, 5}});
    polygon.pointSource = oa::PointSource::Stored;
    ShapeRecord text = shape(2, 9);
    text.text = QStringLiteral("VDD");
    text.font = QStringLiteral("stick");
    text.origin = {3, 4};
    text.height = 10;
    text.alignment = 5;
    text.hasAlignment = true;
    text.orientation = 3;
    text.overbar = true;
    text.visible = false;
    text.drafting = false;
    ShapeRecord undecoded = shape(3, 6);
    undecoded.decodeError = QStringLiteral("no style");
    ShapeRecord arc = shape(4, 0, {{1, 1}, {2, 3}});
    arc.ellipse = {-6, -5, 24, 15};
    arc.startAngle = 0.5;
    arc.stopAngle = 1.5;
    ShapeRecord line = shape(5, 4, {{0, 0}, {9, 9}});
    line.ownerKind = 1;
    line.net = 3;
    ShapeRecord path = shape(6, 5, {{0, 2}, {8, 2}});
    path.width = 4;
    path.hasWidth = true;
    path.pathStyle = 2;
    path.beginExt = 1;
    path.endExt = 3;
    path.ownerKind = 3;
    path.pin = 2;
    path.hasLpp = true;
    path.reservedPurpose = true;
    path.reservedCode = 20;
    ShapeRecord routed = shape(7, 8);
    routed.ownerKind = 2;
    routed.route = 9;
    // Texts that hold a string of their own keep it in the details table;
    // each kind of text must read back the same.
    ShapeRecord fontless = shape(8, 9);
    fontless.text = QStringLiteral("no font");
    ShapeRecord unknownFont = shape(9, 9);
    unknownFont.text = QStringLiteral("VSS");
    unknownFont.font = QStringLiteral("comic");
    ShapeRecord emptyFont = shape(10, 10);
    emptyFont.text = QStringLiteral("A");
    emptyFont.font = QLatin1String("");
    ShapeRecord failedText = shape(11, 9);
    failedText.text = QStringLiteral("B");
    failedText.font = QStringLiteral("roman");
    failedText.decodeError = QStringLiteral("no origin");
    ShapeRecord placedOnly = shape(12, 9);
    placedOnly.origin = {-1, 2};
    placedOnly.font = QStringLiteral("gothic");
    const QList<ShapeRecord> appended = {box, polygon, text, undecoded, arc, line, path, routed, fontless,
        unknownFont, emptyFont, failedText, placedOnly};

    // Every second one moved in, as the decoder hands its records over.
    oa::ShapeList list;
    for (qsizetype i = 0; i < appended.size(); ++i) {
        if (i % 2) {
            ShapeRecord moved = appended[i];
            list.append(std::move(moved));
        } else {
            list.append(appended[i]);
        }
    }
    ASSERT_EQ(list.size(), appended.size());
    EXPECT_EQ(list.pointCount(), 9);

    qsizetype i = 0;
    for (const oa::ShapeView view : list) {
        const ShapeRecord& want = appended[i];
        const ShapeRecord got = view.toRecord();
        EXPECT_EQ(view.index(), want.index) << i;
        EXPECT_EQ(got.subType, want.subType) << i;
        EXPECT_EQ(got.bbox, want.bbox) << i;
        EXPECT_EQ(got.layer, want.layer) << i;
        EXPECT_EQ(got.ownerKind, want.ownerKind) << i;
        EXPECT_EQ(got.net, want.net) << i;
        EXPECT_EQ(got.pin, want.pin) << i;
        EXPECT_EQ(got.route, want.route) << i;
        EXPECT_EQ(got.hasLpp, want.hasLpp) << i;
        EXPECT_EQ(got.reservedPurpose, want.reservedPurpose) << i;
        EXPECT_EQ(got.reservedCode, want.reservedCode) << i;
        EXPECT_EQ(got.alignment, want.alignment) << i;
        EXPECT_EQ(got.hasAlignment, want.hasAlignment) << i;
        EXPECT_EQ(got.orientation, want.orientation) << i;
        EXPECT_EQ(got.width, want.width) << i;
        EXPECT_EQ(got.hasWidth, want.hasWidth) << i;
        EXPECT_EQ(got.pathStyle, want.pathStyle) << i;
        EXPECT_EQ(got.beginExt, want.beginExt) << i;
        EXPECT_EQ(got.endExt, want.endExt) << i;
        EXPECT_EQ(got.overbar, want.overbar) << i;
        EXPECT_EQ(got.visible, want.visible) << i;
        EXPECT_EQ(got.drafting, want.drafting) << i;
        EXPECT_EQ(got.pointSource, want.pointSource) << i;
        EXPECT_EQ(got.points, want.points) << i;
        EXPECT_EQ(view.points().size(), want.points.size()) << i;
        EXPECT_EQ(got.text, want.text) << i;
        EXPECT_EQ(got.font, want.font) << i;
        EXPECT_EQ(got.origin, want.origin) << i;
        EXPECT_EQ(got.height, want.height) << i;
        EXPECT_EQ(got.decodeError, want.decodeError) << i;
        EXPECT_EQ(got.ellipse, want.ellipse) << i;
        EXPECT_EQ(got.startAngle, want.startAngle) << i;
        EXPECT_EQ(got.stopAngle, want.stopAngle) << i;
        EXPECT_EQ(view.text(), want.text) << i;
        EXPECT_EQ(view.font(), want.font) << i;
        EXPECT_EQ(view.font().isNull(), want.font.isNull()) << i;
        EXPECT_EQ(view.origin(), want.origin) << i;
        EXPECT_EQ(view.height(), want.height) << i;
        EXPECT_EQ(view.decodeError(), want.decodeError) << i;
        ++i;
    }
    EXPECT_EQ(i, appended.size());
}

// Rows share their pair, sub type and point source as an entry of the list's
// table of heads. A head that differs from the one before in one field is its
// own, whether its row came through a record or straight in, and rows of
// hundreds of heads, each met again later, read back their own.
TEST(ShapeList, RowsSharingHeadsReadBackTheirOwn)
{
    const struct {
        const char* what;
        void (*change)(oa::ShapeListHead&);
    } changes[] = {
        {"same", [](oa::ShapeListHead&) {}},
        {"layer", [](oa::ShapeListHead& h) { h.layer += 1000; }},
        {"purpose", [](oa::ShapeListHead& h) { h.purpose = 7; }},
        {"no pair", [](oa::ShapeListHead& h) { h.flags &= ~oa::ShapeListHead::kHasLpp; }},
        {"reserved purpose",
            [](oa::ShapeListHead& h) {
                h.flags |= oa::ShapeListHead::kReservedPurpose;
                h.reservedCode = 20;
            }},
        {"reserved code",
            [](oa::ShapeListHead& h) {
                h.flags |= oa::ShapeListHead::kReservedPurpose;
                h.reservedCode = 19;
            }},
        {"sub type", [](oa::ShapeListHead& h) { h.subType = 4; }},
        {"point source", [](oa::ShapeListHead& h) { h.pointSource = oa::PointSource::FromBox; }},
    };
    struct Row {
        oa::ShapeListHead head;
        const char* what;
    };
    std::vector<Row> heads;
    for (quint32 layer = 0; layer < 100; ++layer) {
        for (const auto& c : changes) {
            oa::ShapeListHead h;
            h.layer = layer;
            h.purpose = 3;
            h.flags = oa::ShapeListHead::kHasLpp;
            h.subType = 8;
            c.change(h);
            heads.push_back({h, c.what});
        }
    }
    // Met in turn, then again backwards.
    std::vector<Row> rows = heads;
    rows.insert(rows.end(), heads.rbegin(), heads.rend());

    oa::ShapeList list;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const oa::ShapeListHead& h = rows[i].head;
        if (i % 2) {
            list.openRow().index = qint32(i);
            list.keepRow(list.headIndex(h), nullptr);
            continue;
        }
        ShapeRecord record = shape(qint32(i), h.subType);
        record.layer = h.layer;
        record.purpose = h.purpose;
        record.hasLpp = h.flags & oa::ShapeListHead::kHasLpp;
        record.reservedPurpose = h.flags & oa::ShapeListHead::kReservedPurpose;
        record.reservedCode = h.reservedCode;
        record.pointSource = h.pointSource;
        list.append(record);
    }
    ASSERT_EQ(list.size(), qsizetype(rows.size()));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const oa::ShapeView view = list.at(i);
        const oa::ShapeListHead& want = rows[std::size_t(i)].head;
        const char* what = rows[std::size_t(i)].what;
        const oa::ShapeFields got = view.fields();
        EXPECT_EQ(view.index(), i) << what;
        EXPECT_EQ(got.layer, want.layer) << what << " " << i;
        EXPECT_EQ(got.purpose, want.purpose) << what << " " << i;
        EXPECT_EQ(got.hasLpp, bool(want.flags & oa::ShapeListHead::kHasLpp)) << what << " " << i;
        EXPECT_EQ(got.reservedPurpose, bool(want.flags & oa::ShapeListHead::kReservedPurpose)) << what << " " << i;
        EXPECT_EQ(got.reservedCode, want.reservedCode) << what << " " << i;
        EXPECT_EQ(got.subType, want.subType) << what << " " << i;
        EXPECT_EQ(got.pointSource, want.pointSource) << what << " " << i;
        EXPECT_EQ(view.layer(), want.layer) << what << " " << i;
        EXPECT_EQ(view.subType(), want.subType) << what << " " << i;
    }
}

// A decoder writes the rows of boxes and point shapes straight into the list:
// their points first, into the buffer after those before, then the row, or
// it drops the points of a row it does not keep. Such rows read back beside
// those of records, with their attributes where they have any.
TEST(ShapeList, RowsWrittenStraightInReadBackBesideRecords)
{
    struct Straight {
        qint32 index;
        quint8 subType;
        QList<ObjPoint> points;
        bool kept;
        quint32 width; // 0: default attributes
    };
    const Straight straight[] = {
        {1, 5, {{0, 2}, {8, 2}}, true, 4},
        {2, 7, {{1, 1}, {3, 1}, {3, 3}}, false, 0},
        {3, 8, {}, true, 0},
        {4, 4, {{0, 0}, {9, 9}}, true, 0},
    };
    oa::ShapeList list;
    list.append(shape(0, 7, {{5, 5}, {6, 5}, {6, 6}}));
    for (const Straight& s : straight) {
        oa::ShapeListRow& row = list.openRow();
        row.index = s.index;
        row.bbox = {s.index, 0, s.index + 10, 5};
        oa::ShapeListHead head;
        head.subType = s.subType;
        head.layer = 3;
        head.flags = oa::ShapeListHead::kHasLpp;
        head.pointSource = s.points.isEmpty() ? oa::PointSource::None : oa::PointSource::Stored;
        list.pointBuffer().append(s.points.constData(), s.points.size());
        if (!s.kept) {
            list.dropRow();
            continue;
        }
        oa::ShapeListAttributes attributes;
        attributes.width = s.width;
        attributes.hasWidth = s.width != 0;
        list.keepRow(list.headIndex(head), s.width != 0 ? &attributes : nullptr);
    }
    list.append(shape(5, 4, {{7, 7}, {8, 8}}));

    const struct {
        qint32 index;
        QList<ObjPoint> points;
        quint32 layer;
        quint32 width;
    } expected[] = {
        {0, {{5, 5}, {6, 5}, {6, 6}}, 0, 0},
        {1, {{0, 2}, {8, 2}}, 3, 4},
        {3, {}, 3, 0},
        {4, {{0, 0}, {9, 9}}, 3, 0},
        {5, {{7, 7}, {8, 8}}, 0, 0},
    };
    ASSERT_EQ(list.size(), qsizetype(std::size(expected)));
    EXPECT_EQ(list.pointCount(), 9);
    for (qsizetype i = 0; i < list.size(); ++i) {
        const ShapeRecord got = list.at(i).toRecord();
        EXPECT_EQ(got.index, expected[i].index) << i;
        EXPECT_EQ(got.bbox, oa::ObjBox({got.index, 0, got.index + 10, 5})) << i;
        EXPECT_EQ(got.points, expected[i].points) << i;
        EXPECT_EQ(got.layer, expected[i].layer) << i;
        EXPECT_EQ(got.hasLpp, expected[i].layer != 0) << i;
        EXPECT_EQ(got.width, expected[i].width) << i;
        EXPECT_EQ(got.hasWidth, expected[i].width != 0) << i;
        EXPECT_EQ(got.net, -1) << i;
    }
}

// Rows in turn with the same attributes may share one side entry; each row
// still reads back its own attributes, a text between them its own details,
// and a row of other attributes, or of none, its own.
TEST(ShapeList, RowsOfTheSameAttributesReadBackTheirOwn)
{
    struct Row {
        const char* what;
        quint32 width; // 0: no attributes
        bool text;
    };
    const Row rows[] = {
        {"first path", 4, false},
        {"same width", 4, false},
        {"other width", 6, false},
        {"first width again", 4, false},
        {"text of that width", 4, true},
        {"path after the text", 4, false},
        {"no attributes", 0, false},
        {"after none", 4, false},
    };
    const oa::StringList strings{{0, QStringLiteral("VDD")}};
    oa::ShapeList list;
    list.setStrings(strings);
    for (const Row& r : rows) {
        list.openRow();
        oa::ShapeListHead head;
        head.subType = r.text ? 9 : 5;
        head.flags = r.text ? oa::ShapeListHead::kTextDetails : 0;
        oa::ShapeListAttributes attributes;
        attributes.width = r.width;
        attributes.hasWidth = true;
        const oa::ShapeListAttributes* kept = r.width != 0 ? &attributes : nullptr;
        if (r.text)
            list.keepTextRow(list.headIndex(head), kept, 0, {1, 2}, 3, 0);
        else
            list.keepRow(list.headIndex(head), kept);
    }
    ASSERT_EQ(list.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Row& r = rows[i];
        const oa::ShapeView view = list.at(i);
        EXPECT_EQ(view.width(), r.width) << r.what;
        EXPECT_EQ(view.hasWidth(), r.width != 0) << r.what;
        EXPECT_EQ(view.text(), r.text ? QStringLiteral("VDD") : QString()) << r.what;
        EXPECT_EQ(view.origin(), r.text ? ObjPoint({1, 2}) : ObjPoint()) << r.what;
        EXPECT_TRUE(view.decodeError().isNull()) << r.what;
    }
}

// A decoded text names its string by its string table row: with a font the
// text table keeps (or none) it keeps that row alone, with an unknown font or
// a decode error it goes to the details table with the row's text. Either
// way, and written straight in with its font's code, it reads back the
// string table's text.
TEST(ShapeList, TextsNamingAStringTableRowReadBackItsText)
{
    const oa::StringList strings{{0, QStringLiteral("VDD")}, {4, QStringLiteral("GND")}, {8, QStringLiteral("OUT")},
        {12, QStringLiteral("IN")}};
    struct Case {
        const char* what;
        qsizetype row;
        QString font;
        QString decodeError;
        bool straight; // written straight in rather than through a record
    };
    const Case cases[] = {
        {"known font", 0, QStringLiteral("stick"), {}, false},
        {"no font", 1, {}, {}, false},
        {"unknown font", 2, QStringLiteral("comic"), {}, false},
        {"decode error", 3, QStringLiteral("roman"), QStringLiteral("no origin"), false},
        {"written straight in", 1, QStringLiteral("gothic"), {}, true},
    };
    oa::ShapeList list;
    list.setStrings(strings);
    for (const Case& c : cases) {
        if (c.straight) {
            list.openRow();
            oa::ShapeListHead head;
            head.subType = 9;
            head.flags = oa::ShapeListHead::kTextDetails;
            list.keepTextRow(
                list.headIndex(head), nullptr, c.row, {qint32(c.row), -3}, 7, quint8(oa::fontCodeOf(c.font)));
            continue;
        }
        ShapeRecord text = shape(qint32(c.row), 9);
        text.font = c.font;
        text.decodeError = c.decodeError;
        text.origin = {qint32(c.row), -3};
        text.height = 7;
        list.append(std::move(text), c.row);
    }
    ASSERT_EQ(list.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        const Case& c = cases[i];
        const oa::ShapeView view = list.at(i);
        EXPECT_EQ(view.text(), strings.text(c.row)) << c.what;
        EXPECT_EQ(view.toRecord().text, strings.text(c.row)) << c.what;
        EXPECT_EQ(view.font(), c.font) << c.what;
        EXPECT_EQ(view.font().isNull(), c.font.isNull()) << c.what;
        EXPECT_EQ(view.decodeError(), c.decodeError) << c.what;
        EXPECT_EQ(view.origin(), ObjPoint({qint32(c.row), -3})) << c.what;
        EXPECT_EQ(view.height(), 7) << c.what;
    }
}

// A row keeps where its points start in 32 bits, so a list holds a bounded
// number of points: a shape that would take it past them, moved in, copied
// or written straight in, is refused with an error and leaves the list as it
// was, while shapes that fill it exactly, or add no points, still go in.
TEST(ShapeList, AShapePastTheMostPointsIsRefusedAndLeavesTheList)
{
    oa::ShapeList list(5);
    list.append(shape(0, 7, {{0, 0}, {5, 0}, {5, 5}}));
    list.append(shape(1, 4, {{0, 0}, {9, 9}}));
    EXPECT_THROW(list.append(shape(2, 4, {{1, 1}})), oa::OaError);
    ShapeRecord moved = shape(3, 4, {{2, 2}});
    EXPECT_THROW(list.append(std::move(moved)), oa::OaError);
    list.openRow().index = 5;
    const ObjPoint past{3, 3};
    list.pointBuffer().append(&past, 1);
    oa::ShapeListHead line;
    line.subType = 4;
    EXPECT_THROW(list.keepRow(list.headIndex(line), nullptr), oa::OaError);
    list.append(shape(4, 8));

    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.pointCount(), 5);
    const qint32 indices[] = {0, 1, 4};
    const qsizetype pointCounts[] = {3, 2, 0};
    for (qsizetype i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list.at(i).index(), indices[i]) << i;
        EXPECT_EQ(list.at(i).points().size(), pointCounts[i]) << i;
    }
    EXPECT_EQ(list.at(1).points().last(), ObjPoint({9, 9}));
}

} // namespace
