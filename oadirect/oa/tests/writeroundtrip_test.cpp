// Layouts written by the writer and read back by our reader: every shape kind
// on 1 to 9 layer-purpose pairs, few to many shapes, connected or not.

#include "layoutfixture.h"
#include "oadatabase.h"
#include "oawritedatabase.h"
#include "oawritedesign.h"
#include "writetestutil.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using oa::WriteShapeRecord;
namespace Kind = oa::WriteShapeKind;

namespace {

constexpr qint64 kClock = 1762420002;
// The sub type the reader reports for each writer kind.
constexpr quint8 kSubTypeOfKind[] = {8, 5, 7, 9, 4, 3, 2, 10, 0, 1};

const char* const kKindNames[] = {"box", "path", "polygon", "text", "line", "ellipse", "dot", "evaltext", "arc", "donut"};
const char* const kFontNames[] = {
    "euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};

// A shape of `kind`, the i-th of its layout, on the pair (layer, purpose).
WriteShapeRecord makeShape(quint8 kind, int i, qint32 layer, qint32 purpose)
{
    WriteShapeRecord s;
    s.kind = kind;
    s.layer = layer;
    s.purpose = purpose;
    const qint32 x = (i % 40) * 1000 - 7000, y = (i / 40) * 1000 - 3000;
    s.bbox = {x, y, x + 100 + i % 50, y + 60 + i % 30};
    switch (kind) {
    case Kind::Path: {
        const QList<oa::ObjPoint> shapes[] = {
            {{x, y}, {x + 500, y}},
            {{x, y}, {x + 300, y}, {x + 300, y + 200}},
            {{x, y}, {x + 100, y + 100}, {x + 250, y + 100}, {x + 250, y + 400}},
            {{x, y}, {x, y - 700}},
        };
        s.points = shapes[i % 4];
        s.width = 10 + 2 * (i % 20);
        s.pathStyle = quint8(i % 4);
        if (s.pathStyle == 1 || s.pathStyle == 3) {
            s.beginExt = 5 * (i % 7);
            s.endExt = 5 * (i % 5);
        }
        break;
    }
    case Kind::Polygon: {
        const QList<oa::ObjPoint> shapes[] = {
            {{x, y}, {x + 200, y}, {x + 100, y + 300}},
            {{x, y}, {x + 400, y}, {x + 400, y + 100}, {x, y + 100}},
            {{x, y}, {x + 300, y}, {x + 300, y + 100}, {x + 100, y + 100}, {x + 100, y + 300}, {x, y + 300}},
            {{x, y}, {x + 50, y - 80}, {x + 150, y - 80}, {x + 200, y}, {x + 150, y + 80}, {x + 50, y + 80}},
        };
        s.points = shapes[i % 4];
        break;
    }
    case Kind::Line: {
        const QList<oa::ObjPoint> shapes[] = {
            {{x, y}, {x + 400, y + 30}},
            {{x, y}, {x, y + 400}, {x + 200, y + 400}},
            {{x, y}, {x + 10, y + 20}, {x + 30, y - 40}, {x + 90, y}},
        };
        s.points = shapes[i % 3];
        break;
    }
    case Kind::Text:
    case Kind::EvalText:
        s.text = QStringLiteral("t%1").arg(i);
        s.origin = {x, y};
        s.height = 10 + i % 50;
        s.alignment = quint8(i % 9);
        s.orientation = quint8(i % 8);
        s.font = quint8(i % 9);
        // Every combination of the display flags, the first text's too.
        s.overbar = (i + 1) & 1;
        s.visible = (i + 1) & 2;
        s.drafting = (i + 1) & 4;
        break;
    case Kind::Dot:
        s.bbox = {x, y, x + 10, y + 10};
        break;
    case Kind::Arc:
        s.bbox = {x, y, x + 200, y + 100};
        s.startAngle = 0.1 * (i % 30);
        s.stopAngle = s.startAngle + 0.5 + 0.1 * (i % 20);
        break;
    case Kind::Donut: {
        const qint32 r = 50 + i % 30;
        s.center = {x + 100, y + 100};
        s.radius = r;
        s.holeRadius = 10 + i % 20;
        s.bbox = {x + 100 - r, y + 100 - r, x + 100 + r, y + 100 + r};
        break;
    }
    default:
        break;
    }
    return s;
}

// Pair j of a layout: layers apart, purposes cycling.
std::pair<qint32, qint32> pairOf(int j)
{
    return {2 * j + 1, j % 3};
}

QList<WriteShapeRecord> makeLayout(quint8 kind, int pairs, int count, bool connected)
{
    QList<WriteShapeRecord> shapes;
    for (int i = 0; i < count; ++i) {
        const auto [layer, purpose] = pairOf(i % pairs);
        WriteShapeRecord s = makeShape(kind, i, layer, purpose);
        if (connected && i % 3 == 0)
            s.netIndex = i % 7;
        else if (connected && i % 3 == 1)
            s.pinIndex = i % 5;
        shapes.append(s);
    }
    return shapes;
}

oa::ObjPoint outlinePoint(const oa::ObjBox& b, double angle)
{
    const qint64 cx = (qint64(b.x1) + b.x2) / 2, cy = (qint64(b.y1) + b.y2) / 2;
    const qint64 rx = (qint64(b.x2) - b.x1) / 2, ry = (qint64(b.y2) - b.y1) / 2;
    return {qint32(cx + std::lround(std::cos(angle) * double(rx))), qint32(cy + std::lround(std::sin(angle) * double(ry)))};
}

bool near(const oa::ObjPoint& a, const oa::ObjPoint& b)
{
    return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1;
}

// The box of an arc of the ellipse in `b`, from ten thousand points along it.
oa::ObjBox sampledArcBox(const oa::ObjBox& b, double start, double stop)
{
    constexpr int kSamples = 10000;
    oa::ObjBox box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (int i = 0; i <= kSamples; ++i) {
        const oa::ObjPoint p = outlinePoint(b, start + (stop - start) * i / kSamples);
        box = {std::min(box.x1, p.x), std::min(box.y1, p.y), std::max(box.x2, p.x), std::max(box.y2, p.y)};
    }
    return box;
}

bool near(const oa::ObjBox& a, const oa::ObjBox& b)
{
    return near(oa::ObjPoint{a.x1, a.y1}, oa::ObjPoint{b.x1, b.y1}) && near(oa::ObjPoint{a.x2, a.y2}, oa::ObjPoint{b.x2, b.y2});
}

QString text(const oa::ObjBox& b)
{
    return QStringLiteral("(%1,%2 %3,%4)").arg(b.x1).arg(b.y1).arg(b.x2).arg(b.y2);
}

QString text(const QList<oa::ObjPoint>& points)
{
    QStringList out;
    for (const oa::ObjPoint& p : points)
        out << QStringLiteral("%1,%2").arg(p.x).arg(p.y);
    return out.join(' ');
}

// What differs between a written shape and the shape read back; empty when
// they agree.
QString difference(const WriteShapeRecord& w, const oa::ShapeRecord& r)
{
    QStringList out;
    auto check = [&](bool ok, const QString& what) {
        if (!ok)
            out << what;
    };
    check(r.subType == kSubTypeOfKind[w.kind], QStringLiteral("sub type %1").arg(r.subType));
    check(r.layer == quint32(w.layer) && r.purpose == quint32(w.purpose),
        QStringLiteral("pair %1/%2").arg(r.layer).arg(r.purpose));
    // A shape other than a path keeps none of a path's attributes, whatever
    // the shapes before it.
    auto checkNoPathAttributes = [&] {
        check(r.width == 0 && !r.hasWidth && r.pathStyle == 0 && r.beginExt == 0 && r.endExt == 0,
            QStringLiteral("path attributes %1 %2 %3 %4").arg(r.width).arg(r.pathStyle).arg(r.beginExt).arg(r.endExt));
    };
    switch (w.kind) {
    case Kind::Box:
    case Kind::Ellipse:
    case Kind::Dot:
        check(r.bbox == w.bbox, "box " + text(r.bbox));
        checkNoPathAttributes();
        break;
    case Kind::Path:
        check(r.points == w.points, "points " + text(r.points));
        check(r.width == quint32(w.width), QStringLiteral("width %1").arg(r.width));
        check(r.pathStyle == w.pathStyle, QStringLiteral("style %1").arg(r.pathStyle));
        check(r.beginExt == quint8(w.beginExt) && r.endExt == quint8(w.endExt),
            QStringLiteral("extensions %1 %2").arg(r.beginExt).arg(r.endExt));
        break;
    case Kind::Polygon:
    case Kind::Line:
        check(r.points == w.points, "points " + text(r.points));
        check(r.pointSource == oa::PointSource::Stored, QStringLiteral("point source %1").arg(int(r.pointSource)));
        checkNoPathAttributes();
        break;
    case Kind::Text:
    case Kind::EvalText:
        check(r.text == w.text, "text " + r.text);
        check(r.origin == w.origin, QStringLiteral("origin %1,%2").arg(r.origin.x).arg(r.origin.y));
        check(r.height == w.height, QStringLiteral("height %1").arg(r.height));
        check(r.alignment == w.alignment, QStringLiteral("alignment %1").arg(r.alignment));
        check(r.orientation == w.orientation, QStringLiteral("orientation %1").arg(r.orientation));
        check(r.font == QLatin1String(kFontNames[w.font]), "font " + r.font);
        check(r.overbar == w.overbar && r.visible == w.visible && r.drafting == w.drafting,
            QStringLiteral("flags %1%2%3").arg(r.overbar).arg(r.visible).arg(r.drafting));
        break;
    case Kind::Arc:
        // Stored by its ellipse; its own box is the part of the ellipse it spans.
        check(r.ellipse == w.bbox, "ellipse " + text(r.ellipse));
        check(near(r.bbox, sampledArcBox(w.bbox, w.startAngle, w.stopAngle)), "box " + text(r.bbox));
        check(r.startAngle == w.startAngle && r.stopAngle == w.stopAngle,
            QStringLiteral("angles %1 %2").arg(r.startAngle).arg(r.stopAngle));
        check(!r.points.isEmpty() && near(r.points.first(), outlinePoint(w.bbox, w.startAngle))
                && near(r.points.last(), outlinePoint(w.bbox, w.stopAngle)),
            "arc " + text(r.points));
        break;
    case Kind::Donut:
        check(r.bbox == w.bbox, "box " + text(r.bbox));
        check(r.points.size() == 42 && r.points[0].x - w.center.x == w.radius
                && r.points[21].x - w.center.x == w.holeRadius,
            "donut " + text(r.points));
        break;
    default:
        break;
    }
    if (w.netIndex >= 0)
        check(r.ownerKind == 1 && r.net == w.netIndex + 1, QStringLiteral("net %1/%2").arg(r.ownerKind).arg(r.net));
    else if (w.pinIndex >= 0)
        check(r.ownerKind == 3 && r.pin == w.pinIndex + 1, QStringLiteral("pin %1/%2").arg(r.ownerKind).arg(r.pin));
    else
        check(r.ownerKind == 0, QStringLiteral("owner %1").arg(r.ownerKind));
    return out.join(", ");
}

// Reads the design back and reports the first differences from the shapes
// it was written from.
QStringList compareRead(oa::OaDatabase& db, const QList<WriteShapeRecord>& shapes)
{
    QList<oa::ShapeRecord> read;
    try {
        read = oatest::shapeRecords(db.shapes());
    } catch (const oa::OaError& e) {
        return {"decode failed: " + e.message()};
    }
    QStringList problems;
    if (read.size() != shapes.size())
        problems << QStringLiteral("%1 shapes read back").arg(read.size());
    for (qsizetype i = 0; i < read.size() && problems.size() < 4; ++i) {
        const qint32 row = read[i].index;
        if (row < 0 || row >= shapes.size()) {
            problems << QStringLiteral("row %1 out of range").arg(row);
            continue;
        }
        const QString d = difference(shapes[row], read[i]);
        if (!d.isEmpty())
            problems << QStringLiteral("shape %1: %2").arg(row).arg(d);
    }
    return problems;
}

// The image the writer makes for the shapes, read back in memory.
QStringList roundTrip(const QList<WriteShapeRecord>& shapes)
{
    oa::OaDatabase db;
    if (!db.loadData(oa::buildShapesDesignImage("top", shapes, kClock, false)))
        return {"load failed: " + db.error()};
    return compareRead(db, shapes);
}

// The same through the entry point and a file.
QStringList roundTrip(const QString& path, const QList<WriteShapeRecord>& shapes)
{
    oa::OaWriteDatabase writer;
    writer.clock = [] { return kClock; };
    if (!writer.saveLayoutDesignWithShapes(path, "top", shapes))
        return {"write failed: " + writer.error()};
    oa::OaDatabase db;
    if (!db.load(path))
        return {"load failed: " + db.error()};
    return compareRead(db, shapes);
}

TEST(WriteRoundTrip, EveryKindPairCountAndConnection)
{
    int failures = 0;
    for (quint8 kind = 0; kind <= Kind::Donut; ++kind) {
        for (int pairs : {1, 2, 4, 5, 9}) {
            for (int count : {1, 4, 5, 6, 9, 300, 600}) {
                for (bool connected : {false, true}) {
                    const QStringList problems = roundTrip(makeLayout(kind, pairs, count, connected));
                    if (problems.isEmpty() || ++failures > 20)
                        continue;
                    ADD_FAILURE() << kKindNames[kind] << " x " << count << " on " << pairs << " pairs"
                                  << (connected ? ", connected" : "") << ": "
                                  << problems.join("; ").toStdString();
                }
            }
        }
    }
}

// Shapes on nets and pins right after paths, which keep attributes of their
// own: each keeps its owner and none of the path's attributes.
TEST(WriteRoundTrip, OwnedShapesAfterPaths)
{
    const struct {
        const char* name;
        QList<quint8> kinds;
    } cases[] = {
        {"below five shapes", {Kind::Path, Kind::Box, Kind::Path, Kind::Line}},
        {"above five shapes",
            {Kind::Path, Kind::Box, Kind::Path, Kind::Line, Kind::Path, Kind::Polygon, Kind::Path, Kind::Text,
                Kind::Path, Kind::Dot, Kind::Path, Kind::Ellipse}},
    };
    for (const auto& c : cases) {
        QList<WriteShapeRecord> shapes;
        for (qsizetype i = 0; i < c.kinds.size(); ++i) {
            shapes.append(makeShape(c.kinds[i], int(i), 1, 0));
            if (i % 4 == 1)
                shapes.last().netIndex = int(i % 3);
            else if (i % 4 == 3)
                shapes.last().pinIndex = int(i % 2);
        }
        const QStringList problems = roundTrip(shapes);
        EXPECT_TRUE(problems.isEmpty()) << c.name << ": " << problems.join("; ").toStdString();
    }
}

TEST(WriteRoundTrip, SettledEncodingCases)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("layout.oa");
    auto pointShape = [](quint8 kind, QList<oa::ObjPoint> points) {
        WriteShapeRecord s = makeShape(kind, 0, 1, 0);
        s.points = std::move(points);
        return s;
    };
    auto onLayers = [](quint8 kind, QList<qint32> layers) {
        QList<WriteShapeRecord> shapes;
        for (qsizetype i = 0; i < layers.size(); ++i)
            shapes.append(makeShape(kind, int(i), layers[i], int(i % 2)));
        return shapes;
    };
    // Texts of `length` characters, distinct, that fill a string pool.
    auto longTexts = [](int count, int length) {
        QList<WriteShapeRecord> shapes;
        for (int i = 0; i < count; ++i) {
            shapes.append(makeShape(Kind::Text, i, 1, 0));
            shapes.last().text = QString::number(i).leftJustified(length, QLatin1Char('t'));
        }
        return shapes;
    };
    // One shape of each kind given, in that order, on one pair.
    auto mixed = [](QList<quint8> kinds) {
        QList<WriteShapeRecord> shapes;
        for (qsizetype i = 0; i < kinds.size(); ++i)
            shapes.append(makeShape(kinds[i], int(i), 1, 0));
        return shapes;
    };
    const struct {
        const char* name;
        QList<WriteShapeRecord> shapes;
    } cases[] = {
        // Sub-table rows of kinds side by side: each arc, donut, text and path
        // finds its own row, below and above five shapes.
        {"box, arc, text, donut", mixed({Kind::Box, Kind::Arc, Kind::Text, Kind::Donut})},
        {"arcs among other kinds",
            mixed({Kind::Arc, Kind::Path, Kind::Arc, Kind::Box, Kind::Text, Kind::Arc, Kind::Donut, Kind::Arc})},
        // Text bytes (alignment, orientation, font) of two and three texts.
        {"two texts", mixed({Kind::Text, Kind::Text})},
        {"three texts", mixed({Kind::Text, Kind::EvalText, Kind::Text})},
        // String pools allocate the next power of two of their bytes, as real
        // files do: more than the rest of a file of long texts, or a whole page.
        {"40 KB of texts", longTexts(200, 200)},
        {"70 KB of texts", longTexts(700, 100)},
        // The orthogonal form turns at every point, repeats included.
        {"repeated point that breaks the turn",
            {pointShape(Kind::Polygon, {{0, 0}, {100, 0}, {100, 0}, {100, 200}, {0, 200}})}},
        {"repeated point on the turn", {pointShape(Kind::Line, {{0, 0}, {100, 0}, {100, 0}, {300, 0}})}},
        {"repeated first point", {pointShape(Kind::Path, {{0, 0}, {0, 0}, {0, 300}, {200, 300}})}},
        // Layer references of 255 and above in the packed header form.
        {"layers 255 and 256", onLayers(Kind::Box, {255, 256})},
        {"three large layers", onLayers(Kind::Path, {300, 301, 70000})},
        {"four pairs, one large layer", onLayers(Kind::Polygon, {1, 2, 3, 1000})},
        {"large layers, five pairs", onLayers(Kind::Text, {300, 301, 302, 303, 70000})},
        {"one pair on layer 300, purpose 250 (box file)", QList<WriteShapeRecord>(3, makeShape(Kind::Box, 1, 300, 250))},
        {"one pair on layer 70000 (general file)", {makeShape(Kind::Path, 1, 70000, 2)}},
        // A shape count that needs four bytes.
        {"70,000 boxes on one pair", QList<WriteShapeRecord>(70000, makeShape(Kind::Box, 3, 7, 1))},
    };
    for (const auto& c : cases) {
        const QStringList problems = roundTrip(path, c.shapes);
        EXPECT_TRUE(problems.isEmpty()) << c.name << ": " << problems.join("; ").toStdString();
    }
}

} // namespace
