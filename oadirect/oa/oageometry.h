#pragma once

#include <QtGlobal>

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

// Coordinate columns mark an unset value with this word.
constexpr quint32 kUnsetCoordinate = 0xC8000000u;

// A stored point that is set and within the range coordinates take.
inline bool usableCoordinates(qint32 x, qint32 y)
{
    constexpr qint32 kLimit = 1999999999;
    return quint32(x) != kUnsetCoordinate && quint32(y) != kUnsetCoordinate && x >= -kLimit && x <= kLimit
        && y >= -kLimit && y <= kLimit;
}

} // namespace oa
