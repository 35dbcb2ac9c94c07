/*
 * Checks makeOverlay, which turns a display mode, a side length and the live image into the
 * picture laid over the layout. Live mode hands back the live image; the other known modes make a
 * square of the given size in grey, differing in alpha, with a cross drawn for one of them. An
 * unknown mode yields no image.
 */
#include "semoverlay.h"

#include <gtest/gtest.h>

using namespace semoverlay;

TEST(SemOverlay, EachModeGivesItsImage)
{
    // A size of 4 against the requested 8 keeps the live image distinct from the squares made
    // below.
    QImage live(4, 4, QImage::Format_RGB32);
    live.fill(0xff123456);
    EXPECT_EQ(makeOverlay(Live, 8, live)->pixel(0, 0), 0xff123456u) << "the live image itself";
    const struct {
        int mode;
        QRgb corner;
    } filled[] = {{Box, 0x80646464}, {None, 0x00646464}, {Cross, 0x32646464}};
    // The grey is the same in all three and only the alpha differs: 0x80 for the box, 0 for none
    // and 0x32 for the cross. The pixel read is a corner, which the bars of the cross do not
    // reach.
    for (const auto& c : filled) {
        const std::optional<QImage> image = makeOverlay(c.mode, 8, live);
        ASSERT_TRUE(image.has_value()) << c.mode;
        EXPECT_EQ(image->size(), QSize(8, 8)) << c.mode;
        EXPECT_EQ(image->hasAlphaChannel(), true) << c.mode;
        EXPECT_EQ(image->pixel(0, 7), c.corner) << c.mode;
    }
    EXPECT_FALSE(makeOverlay(4, 8, live).has_value()) << "unknown modes leave the overlay to the caller";
    EXPECT_FALSE(makeOverlay(-1, 8, live).has_value());
}

TEST(SemOverlay, CrossBarsAreWhiteOnOneSideAndBlackOnTheOther)
{
    const QImage cross = *makeOverlay(Cross, 8, QImage());
    constexpr QRgb W = 0xffffffff, B = 0xff000000;
    // At size 8 the centre is 4 and each bar is four pixels wide, covering columns or rows 2 to 5,
    // two of each colour. The colours swap sides beyond the centre: column 2 is white in row 0 and
    // black in row 7. With both colours side by side, the cross shows on light and dark layouts.
    const struct {
        int x, y;
        QRgb colour;
    } cases[] = {
        // upper arm (rows above the centre): white left of the axis, black right
        {2, 0, W}, {3, 0, W}, {4, 0, B}, {5, 0, B},
        // left arm: white above, black below
        {0, 2, W}, {0, 3, W}, {0, 4, B}, {0, 5, B},
        // the centre
        {3, 4, B}, {4, 4, W}, {4, 3, B},
        // lower arm: black left, white right
        {2, 7, B}, {3, 7, B}, {4, 7, W}, {5, 7, W},
        // right arm: black above, white below
        {7, 2, B}, {7, 3, B}, {7, 4, W}, {7, 5, W},
        // away from the bars
        {0, 0, 0x32646464}, {7, 7, 0x32646464},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cross.pixel(c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST(SemOverlay, TinyCrossesStayInsideTheImage)
{
    // These sizes are smaller than the four-pixel bars of the 8-pixel cross, so the bars have to
    // be cut to the image.
    for (const int n : {1, 2, 3}) {
        const std::optional<QImage> cross = makeOverlay(Cross, n, QImage());
        ASSERT_TRUE(cross.has_value());
        EXPECT_EQ(cross->size(), QSize(n, n));
    }
}
