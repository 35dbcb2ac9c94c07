/*
 * Checks the geometry that ties a microscope image to the layout, with plain numbers and no
 * plug-in. One half covers the placement: pixel size, the transform from pixel to layout, the
 * image centre and the limit on scale changes. The other half covers the stage maps built from
 * one, two or three alignment pairs, which turn a stage position in mm into layout units and give
 * no map when the pairs are degenerate or their scale is implausible.
 */
#include "semplacement.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace semplace;

namespace {

constexpr double k = 1e6; // database units per mm at 1 nm units

// Compares in database units, so the default tolerance is a thousandth of a unit, far below one
// pixel.
void expectNear(QPointF actual, QPointF expected, const char* what, double tolerance = 1e-3)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance) << what;
    EXPECT_NEAR(actual.y(), expected.y(), tolerance) << what;
}

} // namespace

TEST(SemPlacement, PixelSizeAndUnits)
{
    EXPECT_DOUBLE_EQ(unitsPerMm(1e-9), 1e6);
    EXPECT_DOUBLE_EQ(pixelSize(0.5, 1e-9, 512), 976.5625);
    EXPECT_DOUBLE_EQ(pixelSize(0.25, 1e-9, 512), 488.28125);
    EXPECT_DOUBLE_EQ(pixelSize(0.5, 1e-6, 1000), 0.5);
}

TEST(SemPlacement, TransformRotatesFirstAndTranslatesLast)
{
    // A placement lists x, y, two scales, two shears and the rotation in degrees. Rows count down
    // and layout y counts up, so y changes sign: with the offset, (10, 10) gives 100 + 2 × 10 =
    // 120 and 200 - 3 × 10 = 170. In the shear case x gains 0.5 × 2 = 1.
    const struct {
        const char* what;
        Placement placement;
        QPointF pixel;
        QPointF layout;
    } cases[] = {
        {"identity flips rows upward", {}, {3, 4}, {3, -4}},
        {"offset and scale", {100, 200, 2, 3, 0, 0, 0}, {10, 10}, {120, 170}},
        {"rotation before scale", {0, 0, 2, 2, 0, 0, 90}, {1, 0}, {0, -2}},
        {"shear before scale", {0, 0, 1, 1, 0.5, 0, 0}, {0, 2}, {1, -2}},
    };
    for (const auto& c : cases)
        expectNear(placementTransform(c.placement).map(c.pixel), c.layout, c.what);
}

TEST(SemPlacement, CentreIsPixelHalfSnapSize)
{
    Placement p{0, 0, 976.5625, 976.5625, 0, 0, 0};
    expectNear(imageCentre(p, 512), {250000, -250000}, "512");
    // 513 / 2 is 256 in whole numbers, the same pixel as for 512, so the centre does not move by
    // half a pixel.
    expectNear(imageCentre(p, 513), {250000, -250000}, "odd sizes round down");
    moveCentreTo(p, {1000, 2000}, 512);
    expectNear(imageCentre(p, 512), {1000, 2000}, "moved");
    // Only the offset is changed. The centre lies 250000 units right of and below it, so x = 1000
    // - 250000 and y = 2000 + 250000.
    EXPECT_DOUBLE_EQ(p.x, -249000);
    EXPECT_DOUBLE_EQ(p.y, 252000);
}

TEST(SemPlacement, ScaleSnapsBackOutsideTenPercent)
{
    const struct {
        double scale, expected;
    } cases[] = {{100, 100}, {90, 90}, {110, 110}, {89.9, 100}, {110.1, 100}, {120, 100}, {0, 100}};
    // The limits themselves are still accepted: 90 and 110 are kept against a reference of 100,
    // while 89.9 and 110.1 give 100. The reference replaces the value; it is not clamped to the
    // nearest limit.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(snapScale(c.scale, 100), c.expected) << c.scale;
}

TEST(SemStageMap, OnePairRunsAgainstTheLayoutAxes)
{
    // One pair fixes only the offset, so scale and direction are assumed: -k on both axes. One mm
    // more in stage x gives -1000000, and half a mm less in y gives +500000.
    const QTransform map = onePairMap({10, 20}, {0, 0}, k);
    expectNear(map.map(QPointF(11, 20)), {-1000000, 0}, "one mm in x");
    expectNear(map.map(QPointF(10, 20)), {0, 0}, "the pair itself");
    expectNear(map.map(QPointF(10, 19.5)), {0, 500000}, "half a mm in y");
}

TEST(SemStageMap, TwoPairsAcceptOnlyAPlausibleScale)
{
    // The layout distance is compared with the stage distance times k. For 1 mm, 0.9e6 is a ratio
    // of 0.9 and passes, while 1.3 does not. Equal stage points give a distance of zero and no
    // scale at all, whatever the layout points are.
    const struct {
        const char* what;
        QPointF stage1, layout1;
        bool valid;
    } cases[] = {
        {"layout distance 1.3e6 for 1 mm", {11, 20}, {-1300000, 0}, false},
        {"layout distance 0.9e6 for 1 mm", {11, 20}, {-900000, 0}, true},
        {"exact scale", {11, 20}, {-1000000, 0}, true},
        {"identical pairs", {10, 20}, {0, 0}, false},
        {"same stage point, other layout point", {10, 20}, {5000, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(twoPairMap({10, 20}, {0, 0}, c.stage1, c.layout1, k).has_value(), c.valid) << c.what;
}

TEST(SemStageMap, TwoPairsMapBothPairsWhateverTheRotation)
{
    // 181 and -30 make sure that the angle is found over the full circle, since a ratio of the
    // sides alone cannot tell opposite directions apart.
    for (const double degrees : {0.0, 3.0, 45.0, 90.0, 181.0, -30.0}) {
        const double a = degrees * M_PI / 180;
        // The points differ by (0.6, 0.8), exactly 1 mm, so the layout distance is 950000 units
        // and the ratio 0.95 is accepted.
        const QPointF stage0(5, -7), stage1(5.6, -6.2);
        const QPointF layout0(123456, -654321);
        const QPointF dS = stage1 - stage0;
        // What a stage map of scale −0.95k rotated by `degrees` makes of the second point.
        const QPointF dL(-0.95 * k * (dS.x() * std::cos(a) - dS.y() * std::sin(a)),
                         -0.95 * k * (dS.x() * std::sin(a) + dS.y() * std::cos(a)));
        const std::optional<QTransform> map = twoPairMap(stage0, layout0, stage1, layout0 + dL, k);
        ASSERT_TRUE(map.has_value()) << degrees;
        expectNear(map->map(stage0), layout0, "pair 0");
        expectNear(map->map(stage1), layout0 + dL, "pair 1");
        // A mirrored map would have a negative determinant. For a rotation with one scale it is
        // the square of that scale, 9.025e11 here, at every angle.
        EXPECT_NEAR(map->determinant(), 0.95 * k * 0.95 * k, 1) << "no mirroring, uniform scale";
    }
}

TEST(SemStageMap, ThreePairsMapEachPointExactly)
{
    // Three pairs give six equations for the six numbers of an affine map, so it must reproduce
    // the points without any fitting error, shear and unequal scales included.
    const std::array<QPointF, 3> stage = {QPointF(10, 20), QPointF(11, 20.1), QPointF(10.2, 21)};
    // A slightly sheared, scaled map that runs against the layout axes.
    auto truth = [](QPointF s) { return QPointF(-1.05e6 * s.x() + 2e4 * s.y() + 7, 1e4 * s.x() - 0.98e6 * s.y() - 3); };
    const std::array<QPointF, 3> layout = {truth(stage[0]), truth(stage[1]), truth(stage[2])};
    const std::optional<QTransform> map = threePairMap(stage, layout, k);
    ASSERT_TRUE(map.has_value());
    for (const QPointF& s : stage)
        expectNear(map->map(s), truth(s), "pair point");
    // This point took no part in building the map, so it shows that the whole map was recovered
    // and not just three matching points. It lies outside their triangle, where rounding grows,
    // hence the wider tolerance.
    expectNear(map->map(QPointF(12, 22)), truth(QPointF(12, 22)), "any other point", 1e-2);
}

TEST(SemStageMap, ThreePairsRefuseDegenerateOrImplausibleSets)
{
    // The differences from the first point are (1, 1) and (2, 2), which are parallel, so the
    // equations have no unique solution.
    const std::array<QPointF, 3> onALine = {QPointF(1, 1), QPointF(2, 2), QPointF(3, 3)};
    const std::array<QPointF, 3> layoutA = {QPointF(0, 0), QPointF(-1e6, 0), QPointF(0, -1e6)};
    EXPECT_FALSE(threePairMap(onALine, layoutA, k).has_value()) << "stage points on one line";

    const std::array<QPointF, 3> stage = {QPointF(0, 0), QPointF(1, 0), QPointF(0, 1)};
    EXPECT_TRUE(threePairMap(stage, layoutA, k).has_value()) << "axes against the layout at scale k";
    // The size of the scale is right here and only the sign is wrong: both axes run with the
    // layout, while a stage map has to run against it.
    const std::array<QPointF, 3> sameAxes = {QPointF(0, 0), QPointF(1e6, 0), QPointF(0, 1e6)};
    EXPECT_FALSE(threePairMap(stage, sameAxes, k).has_value()) << "axes with the layout";
    // Only x is out of range and y is exactly k, so a single bad axis is enough for refusal.
    const std::array<QPointF, 3> tooLarge = {QPointF(0, 0), QPointF(-1.3e6, 0), QPointF(0, -1e6)};
    EXPECT_FALSE(threePairMap(stage, tooLarge, k).has_value()) << "x scale 1.3 k";
    const std::array<QPointF, 3> allSame = {QPointF(0, 0), QPointF(0, 0), QPointF(0, 0)};
    EXPECT_FALSE(threePairMap(allSame, allSame, k).has_value()) << "three identical pairs";
}
