#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace oa {

// A point in database units (never scaled).
struct ObjPoint {
    qint32 x = 0;
    qint32 y = 0;

    friend bool operator==(const ObjPoint& a, const ObjPoint& b) { return a.x == b.x && a.y == b.y; }
    friend bool operator!=(const ObjPoint& a, const ObjPoint& b) { return !(a == b); }
};

// A box in database units: lower-left (x1, y1), upper-right (x2, y2), stored in
// files in that order. As a polygon its corners run (x1, y1), (x1, y2),
// (x2, y2), (x2, y1).
struct ObjBox {
    qint32 x1 = 0;
    qint32 y1 = 0;
    qint32 x2 = 0;
    qint32 y2 = 0;

    friend bool operator==(const ObjBox& a, const ObjBox& b)
    {
        return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
    }
    friend bool operator!=(const ObjBox& a, const ObjBox& b) { return !(a == b); }
};

// The smallest box holding the `n` points at `p`; there must be one at least.
inline ObjBox boundsOf(const ObjPoint* p, qsizetype n)
{
    ObjBox b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (qsizetype i = 1; i < n; ++i) {
        b.x1 = std::min(b.x1, p[i].x);
        b.y1 = std::min(b.y1, p[i].y);
        b.x2 = std::max(b.x2, p[i].x);
        b.y2 = std::max(b.y2, p[i].y);
    }
    return b;
}

// The same for a list, read through its data: most lists have a few points,
// and the loop over the whole list took twice the work.
inline ObjBox boundsOf(const QList<ObjPoint>& points)
{
    return boundsOf(points.constData(), points.size());
}

// The smallest box holding both boxes.
inline ObjBox unite(const ObjBox& a, const ObjBox& b)
{
    return {std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// Coordinate columns mark an unset value with this word.
constexpr quint32 kUnsetCoordinate = 0xC8000000u;

// A stored point that is set and within the range coordinates take.
inline bool usableCoordinates(qint32 x, qint32 y)
{
    constexpr qint32 kLimit = 1999999999;
    return quint32(x) != kUnsetCoordinate && quint32(y) != kUnsetCoordinate && x >= -kLimit && x <= kLimit
        && y >= -kLimit && y <= kLimit;
}

// The angle an arc from `start` to `stop` (radians, counter-clockwise) turns
// through, in (0, 2 pi]: a stop at or below the start lies a turn further on.
inline double arcSweep(double start, double stop)
{
    constexpr double kTurn = 6.283185307179586;
    const double sweep = std::fmod(stop - start, kTurn);
    return sweep <= 0 ? sweep + kTurn : sweep;
}

} // namespace oa

// Point lists copy and grow by memcpy and zero-fill: a point is two plain
// integers whose default is all zero bytes.
static_assert(std::is_trivially_copyable_v<oa::ObjPoint> && std::is_trivially_destructible_v<oa::ObjPoint>);
Q_DECLARE_TYPEINFO(oa::ObjPoint, Q_PRIMITIVE_TYPE);
