// Shapes written by our writer decode to the geometry that was written. (Arcs
// and donuts are left out: the writer stores no sub-data index for an arc and
// its donut radii without the + 1 of index columns.)

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oawritedatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using oa::ObjBox;
using oa::ObjPoint;
using oa::WriteShapeKind::Box;
using oa::WriteShapeKind::Dot;
using oa::WriteShapeKind::Ellipse;
using oa::WriteShapeKind::Line;
using oa::WriteShapeKind::Path;
using oa::WriteShapeKind::Polygon;
using oa::WriteShapeKind::Text;

oa::WriteShapeRecord shape(quint8 kind, const ObjBox& box, const QList<ObjPoint>& points = {})
{
    oa::WriteShapeRecord r;
    r.kind = kind;
    r.layer = 10;
    r.purpose = 1;
    r.bbox = box;
    r.points = points;
    return r;
}

// `written` saved by our writer as a layout, then loaded into `db`.
void writeAndLoad(const QList<oa::WriteShapeRecord>& written, oa::OaDatabase& db)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.oa"));
    oa::OaWriteDatabase writer;
    writer.clock = [] { return qint64(1600000000); };
    ASSERT_TRUE(writer.saveLayoutDesignWithShapes(path, QStringLiteral("top"), written)) << writer.error().toStdString();
    ASSERT_TRUE(db.load(path)) << db.error().toStdString();
}

TEST(ShapeRoundTrip, WrittenGeometryDecodesAsWritten)
{
    QList<oa::WriteShapeRecord> written = {
        shape(Box, {0, 0, 100, 50}),
        shape(Path, {}, {{0, 0}, {1000, 0}, {1000, 500}}),
        shape(Polygon, {}, {{0, 0}, {300, 0}, {300, 200}, {100, 300}}),
        shape(Text, {0, 0, 80, 20}),
        shape(Line, {}, {{10, 10}, {50, 80}, {90, 10}}),
        shape(Ellipse, {0, 0, 10, 20}),
        shape(Dot, {5, 5, 5, 5}),
    };
    written[1].width = 20;
    written[1].pathStyle = 1;
    written[3].text = QStringLiteral("hello");
    written[3].origin = {5, 5};
    written[3].height = 20;

    oa::OaDatabase db;
    ASSERT_NO_FATAL_FAILURE(writeAndLoad(written, db));
    const QList<oa::ShapeRecord> shapes = oatest::shapeRecords(db.shapes());
    ASSERT_EQ(shapes.size(), written.size());

    const quint8 kinds[] = {8, 5, 7, 9, 4, 3, 2};
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].subType, kinds[i]) << i;
        EXPECT_EQ(shapes[i].layer, 10u) << i;
        EXPECT_EQ(shapes[i].purpose, 1u) << i;
        EXPECT_NE(shapes[i].pointSource, oa::PointSource::Searched) << i;
        EXPECT_NE(shapes[i].pointSource, oa::PointSource::FromBox) << i;
        if (!written[i].points.isEmpty()) {
            EXPECT_EQ(shapes[i].points, written[i].points) << i;
        }
    }
    EXPECT_EQ(shapes[0].bbox, (ObjBox{0, 0, 100, 50}));
    EXPECT_EQ(shapes[1].bbox, (ObjBox{-10, -10, 1010, 510})); // the path's outline with its extended ends
    EXPECT_EQ(shapes[1].width, 20u);
    EXPECT_EQ(shapes[3].text, QStringLiteral("hello"));
    EXPECT_EQ(shapes[3].origin, (ObjPoint{5, 5}));
    EXPECT_EQ(shapes[3].height, 20);
    EXPECT_EQ(shapes[6].bbox, (ObjBox{5, 5, 5, 5}));
}

// The decoder finds a kept row's head by its pair and kind among the heads of
// the rows before: shapes of many pairs in turn, pairs 16 apart among them,
// and of every kind on each, each decode to their own layer, purpose and
// kind.
TEST(ShapeRoundTrip, ShapesOfManyPairsInTurnKeepTheirOwn)
{
    const struct {
        quint8 kind;
        quint8 subType;
    } kinds[] = {{Box, 8}, {Path, 5}, {Polygon, 7}, {Text, 9}, {Line, 4}, {Dot, 2}};
    QList<oa::WriteShapeRecord> written;
    for (int i = 0; i < 400; ++i) {
        const qint32 x = i * 100;
        const auto& k = kinds[i % std::size(kinds)];
        oa::WriteShapeRecord r = shape(k.kind, {x, 0, x + 50, 40});
        if (k.kind == Path || k.kind == Polygon || k.kind == Line)
            r.points = {{x, 0}, {x + 50, 0}, {x + 50, 40}};
        if (k.kind == Dot)
            r.bbox = {x, 0, x, 0};
        if (k.kind == Text)
            r.text = QStringLiteral("t%1").arg(i);
        r.layer = 1 + quint32(i % 37);
        r.purpose = 1 + quint32(i % 2);
        written.append(r);
    }

    oa::OaDatabase db;
    ASSERT_NO_FATAL_FAILURE(writeAndLoad(written, db));
    const oa::ShapeList& shapes = db.shapes();
    ASSERT_EQ(shapes.size(), written.size());
    for (qsizetype i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].layer(), written[i].layer) << i;
        EXPECT_EQ(shapes[i].purpose(), written[i].purpose) << i;
        EXPECT_TRUE(shapes[i].hasLpp()) << i;
        EXPECT_EQ(shapes[i].subType(), kinds[i % std::size(kinds)].subType) << i;
        EXPECT_EQ(shapes[i].points().size(), written[i].points.size()) << i;
    }
}

} // namespace
