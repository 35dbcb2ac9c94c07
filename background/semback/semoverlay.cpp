/*
 * Chooses or draws the picture for a display mode. makeOverlay() hands back the live image as it
 * is, without regard to the size asked for, or paints a new square: a plain fill whose alpha sets
 * how much shows through, or such a fill with a cross drawn over it.
 */
#include "semoverlay.h"

namespace semoverlay {

namespace {

constexpr QRgb kWhite = 0xffffffff;
constexpr QRgb kBlack = 0xff000000;

QImage filled(int size, QRgb colour)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Four-pixel bars, white on one side and black on the other, so that the cross
// shows on bright and dark layouts alike.
QImage cross(int n)
{
    QImage image = filled(n, 0x32646464);
    // Small sizes push the bars over the edge, as h - 2 = -1 for n = 2; such pixels are dropped
    // here.
    auto set = [&image, n](int x, int y, QRgb colour) {
        if (x >= 0 && y >= 0 && x < n && y < n)
            image.setPixel(x, y, colour);
    };
    const int h = n / 2;
    if (n >= 2) {
        for (int i = 0; i < h; ++i) {
            set(h - 1, i, kWhite);
            set(h - 2, i, kWhite);
            set(h, i, kBlack);
            set(h + 1, i, kBlack);
            set(i, h - 1, kWhite);
            set(i, h - 2, kWhite);
            set(i, h, kBlack);
            set(i, h + 1, kBlack);
        }
    }
    if (h < n) {
        set(h - 1, h, kBlack);
        set(h, h, kWhite);
        set(h, h - 1, kBlack);
    }
    // The colours change sides past the centre: for n = 10 the columns 3 and 4 are white above row
    // 5 and black below it, 5 and 6 the reverse.
    for (int i = h + 1; i < n; ++i) {
        set(h - 1, i, kBlack);
        set(h - 2, i, kBlack);
        set(i, h - 2, kBlack);
        set(h + 1, i, kWhite);
        set(i, h + 1, kWhite);
        set(h, i, kWhite);
        set(i, h - 1, kBlack);
        set(i, h, kWhite);
    }
    return image;
}

} // namespace

std::optional<QImage> makeOverlay(int mode, int size, const QImage& live)
{
    switch (mode) {
    case Live:
        return live;
    case Box:
        return filled(size, 0x80646464);
    case Cross:
        return cross(size);
    case None:
        return filled(size, 0x00646464);
    default:
        return std::nullopt;
    }
}

} // namespace semoverlay
