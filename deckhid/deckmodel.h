#pragma once

#include <QPoint>

namespace deck {

// One Stream Deck model: what discovery matches and what a key image looks like.
struct model {
    const char* name;
    unsigned short productId;
    int keyCount;
    int imageSize;      // key images are square, this many pixels a side
    int iconSize;       // icons are scaled to a square of this side
    QPoint iconTopLeft;
    int textTop;        // top row of the label area
};

constexpr unsigned short vendorId = 0x0FD9;
constexpr unsigned short miniProductId = 0x0063; // recognised and skipped

inline constexpr model mk2{"MK2", 0x0080, 15, 72, 32, QPoint(21, 5), 36};
inline constexpr model xl{"XL", 0x006C, 32, 96, 48, QPoint(24, 12), 60};

} // namespace deck
