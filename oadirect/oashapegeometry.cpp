// Text placement (alignment codes, label offsets) and path outlines.
#include "oareadercommon.h"

#include <QtMath>

#include <cmath>
#include <limits>

namespace OaReaderCommon {

namespace {

// Character classes of the label width estimate.
const QString shortChars = QStringLiteral("iIl[],.:;'|");
const QString longChars = QStringLiteral("MWmw@");

// The width comes in units of the text height: Mi gives 0.95 + 0.3 = 1.25. A floating-point sum
// can depend on its order, and getTextOffset truncates the product, so a change of direction here
// may move a label by one unit.
double widthFactor(const QString& text)
{
    double w = 0;
    for (qsizetype i = text.size() - 1; i >= 0; --i)
        w += shortChars.contains(text[i]) ? 0.3 : longChars.contains(text[i]) ? 0.95 : 0.7;
    return w;
}

// cos and sin of an angle in degrees, exact for multiples of 90.
void cosSin(double degrees, double* c, double* s)
{
    const double turns = degrees / 90.0;
    // The limit keeps the cast to long long in range. The double modulo brings negative turns into
    // 0 to 3: -90 degrees is -1 turn, and -1 + 4 = 3 gives cos 0 and sin -1.
    if (turns == std::floor(turns) && std::abs(turns) < 1e9) {
        static const double table[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const int quarter = int(((long long)(turns) % 4 + 4) % 4);
        *c = table[quarter][0];
        *s = table[quarter][1];
        return;
    }
    *c = std::cos(qDegreesToRadians(degrees));
    *s = std::sin(qDegreesToRadians(degrees));
}

int roundClamped(double v)
{
    const double r = std::round(v); // halves away from zero
    // Written as a negation so that NaN ends here too; a value outside the int range must not
    // reach the cast below, which is undefined for it.
    if (!(r > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (r >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(r);
}

} // namespace

int textPresentation(unsigned char alignment)
{
    // An alignment is column * 3 + row, a presentation is row * 4 + column. So 5, which is column
    // 1 and row 2, gives 9.
    static const int presentation[9] = {0, 4, 8, 1, 5, 9, 2, 6, 10};
    return alignment < 9 ? presentation[alignment] : 0;
}

unsigned char textAlignment(int presentation)
{
    // 3 and 7 are no presentation of any alignment: upper-left, as for 0.
    static const unsigned char alignment[11] = {0, 3, 6, 0, 1, 4, 7, 0, 2, 5, 8};
    return presentation >= 0 && presentation <= 10 ? alignment[presentation] : 0;
}

const QString& orientToTrans(unsigned char orientation)
{
    // Made once: every text and placement of a layout read sends one.
    static const QString names[8] = {oa::orientDumpName(0), oa::orientDumpName(1), oa::orientDumpName(2),
                                     oa::orientDumpName(3), oa::orientDumpName(4), oa::orientDumpName(5),
                                     oa::orientDumpName(6), oa::orientDumpName(7)};
    static const QString none;
    return orientation < 8 ? names[orientation] : none;
}

// The text is reduced to a total angle and a mirror flag, then rebuilt in one spelling, angle
// before M, and looked up among the eight names: MR450 becomes R90M. A text that matches none of
// them gives 0.
unsigned char transToOrient(const QString& transform)
{
    bool mirror = false;
    double angle = 0;
    for (qsizetype i = 0; i < transform.size(); ++i) {
        if (transform[i] == QLatin1Char('M')) {
            mirror = !mirror;
        } else if (transform[i] == QLatin1Char('R')) {
            qsizetype end = i + 1;
            while (end < transform.size() && !transform[end].isLetter())
                ++end;
            angle += transform.mid(i + 1, end - i - 1).trimmed().toDouble();
            i = end - 1;
        }
    }
    angle = std::fmod(angle, 360.0);
    // fmod keeps the sign, so R-90 arrives as -90 and becomes 270.
    if (angle < 0)
        angle += 360;
    const QString name = (angle == 0 ? QString() : QStringLiteral("R%1").arg(angle)) + (mirror ? QStringLiteral("M") : QString());
    for (unsigned char orientation = 0; orientation < 8; ++orientation)
        if (orientToTrans(orientation) == name)
            return orientation;
    return 0;
}

// trans may be null; otherwise it holds the orientation name on entry and the rotation in degrees
// on return. Text AB at height 10 and alignment 4 has width factor 1.4, so its offset is (-7, -5);
// with R90, trans becomes -90 and the offset turns to (-5, 7).
QPoint getTextOffset(const QString& text, int height, unsigned char alignment, QString* trans)
{
    const double w = widthFactor(text);
    QString t = trans ? *trans : QString();
    int column = alignment / 3, row = alignment % 3;
    // A mirror about the x axis swaps the upper and lower rows; R180M, a
    // mirror about the y axis, swaps the left and right columns.
    if (t == QLatin1String("M") || t == QLatin1String("R180M")) {
        if (t == QLatin1String("M"))
            row = 2 - row;
        else
            column = 2 - column;
        // With the name cleared, the text takes the unrotated path below and trans becomes 0.
        t.clear();
    }

    double x = 0, y = 0;
    if (alignment <= 8) {
        x = column == 0 ? 0.0 : std::trunc(column == 1 ? height * (w * -0.5) : height * (-w));
        y = row == 0 ? -height : row == 1 ? -(height / 2) : 0;
    }

    double angle;
    // A mirrored name keeps the sign of its angle, so R90M gives 90, while a plain R90 gives -90
    // below.
    if (t.contains(QLatin1Char('M'))) {
        t.remove(QLatin1Char('R'));
        t.remove(QLatin1Char('M'));
        angle = t.toDouble();
    } else {
        t.remove(QLatin1Char('R'));
        const double a = t.toDouble(); // empty or unreadable: 0
        angle = a == 0 ? 0.0 : -a;     // an unrotated text reads "0", not "-0"
        t = QString::number(angle, 'g', 6);
    }
    if (trans)
        *trans = t;

    double c, s;
    cosSin(angle, &c, &s);
    return QPoint(roundClamped(x * c - y * s), roundClamped(x * s + y * c));
}

// The ends are cut flush with the end points, and the first outline point is not repeated. Points
// (0, 0) and (10, 0) at width 4 give (0, -2), (10, -2), (10, 2), (0, 2).
QPolygon pathToPolygon(const QPolygon& points, int width)
{
    QList<QPointF> p;
    p.reserve(points.size());
    // Repeated points are dropped, since a segment of length zero has no direction.
    for (const QPoint& point : points)
        if (p.isEmpty() || p.last() != QPointF(point))
            p << QPointF(point);
    if (width <= 0 || p.size() < 2)
        return {};

    const qsizetype count = p.size();
    const double r = width * 0.5;
    QList<QPointF> u, n; // unit direction and offset of each segment
    for (qsizetype k = 0; k + 1 < count; ++k) {
        const QPointF d = p[k + 1] - p[k];
        const double length = std::hypot(d.x(), d.y());
        const QPointF unit = length < 1e-9 ? QPointF(1, 0) : d / length;
        u << unit;
        n << QPointF(unit.y() * r, -unit.x() * r);
    }

    const auto side = [&](double s) {
        QList<QPointF> out;
        out << p[0] + s * n[0];
        for (qsizetype k = 1; k + 1 < count; ++k) {
            const QPointF a = p[k - 1] + s * n[k - 1];
            const QPointF b = p[k] + s * n[k];
            // This cross product is close to zero when the two segments are parallel and their
            // offset lines have no single meeting point; the start of the next offset segment
            // serves instead.
            const double c = u[k - 1].x() * u[k].y() - u[k].x() * u[k - 1].y();
            if (std::abs(c) < 1e-9) {
                out << b;
                continue;
            }
            // Where the two offset lines meet: a mitre without a length limit.
            const double t = ((b.x() - a.x()) * u[k].y() - u[k].x() * (b.y() - a.y())) / c;
            // For (0, 0), (10, 0), (10, 10) at width 4 and s = 1, t is 12 and the corner lands on
            // (12, -2).
            out << a + t * u[k - 1];
        }
        out << p[count - 1] + s * n[count - 2];
        return out;
    };

    const QList<QPointF> left = side(1), right = side(-1);
    QPolygon outline;
    outline.reserve(2 * count);
    for (const QPointF& q : left)
        outline << QPoint(roundClamped(q.x()), roundClamped(q.y()));
    // The second side is walked backwards, so that both sides join into one ring.
    for (qsizetype i = right.size() - 1; i >= 0; --i)
        outline << QPoint(roundClamped(right[i].x()), roundClamped(right[i].y()));
    return outline;
}

QPolygon toPolygon(oa::PointSpan points)
{
    QPolygon polygon;
    polygon.reserve(points.size());
    for (const oa::ObjPoint& p : points)
        polygon << toPoint(p);
    return polygon;
}

oa::ObjPoint toObjPoint(const QPoint& p)
{
    return {p.x(), p.y()};
}

QList<oa::ObjPoint> toObjPoints(const QPolygon& polygon)
{
    QList<oa::ObjPoint> points;
    points.reserve(polygon.size());
    for (const QPoint& p : polygon)
        points << toObjPoint(p);
    return points;
}

oa::ObjBox cornerBox(int x0, int y0, int x1, int y1)
{
    return {qMin(x0, x1), qMin(y0, y1), qMax(x0, x1), qMax(y0, y1)};
}

// Each character is taken to be as wide as the height, so abc at height 10 is 30 wide; empty text
// counts as one character. With below set, the box also reaches one height under the origin. Sums
// are made in 64 bits and clamped, so that they do not wrap.
oa::ObjBox estimatedTextBox(const QPoint& origin, int height, const QString& text, bool below)
{
    const auto clamp = [](qint64 value) {
        return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), value,
                             qint64(std::numeric_limits<qint32>::max())));
    };
    const qint64 h = qMax(height, 1);
    const qint64 n = qMax(text.size(), qsizetype(1));
    return {origin.x(), clamp(below ? origin.y() - h : origin.y()), clamp(origin.x() + h * n), clamp(origin.y() + h)};
}

QPolygon boxPolygon(const oa::ObjBox& box)
{
    return QPolygon(QList<QPoint>{{box.x1, box.y1}, {box.x2, box.y1}, {box.x2, box.y2}, {box.x1, box.y2}});
}

QPolygon shapeOutline(const oa::ShapeView& shape)
{
    return shape.points().isEmpty() ? boxPolygon(shape.bbox()) : toPolygon(shape.points());
}

// Fills the caller's polygon, so that one buffer can serve many shapes; the result refers to that
// buffer and holds until the next fill. The corner order matches boxPolygon.
const QPolygon& shapeOutline(const oa::ShapeView& shape, QPolygon& outline)
{
    const oa::PointSpan points = shape.points();
    if (points.isEmpty()) {
        const oa::ObjBox& box = shape.bbox();
        outline.resize(4);
        QPoint* to = outline.data();
        to[0] = {box.x1, box.y1};
        to[1] = {box.x2, box.y1};
        to[2] = {box.x2, box.y2};
        to[3] = {box.x1, box.y2};
        return outline;
    }
    outline.resize(points.size());
    QPoint* to = outline.data();
    for (const oa::ObjPoint& p : points)
        *to++ = toPoint(p);
    return outline;
}

} // namespace OaReaderCommon
