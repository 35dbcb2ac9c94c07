/*
 * Computes where the microscope image lies on the layout and how stage positions translate into
 * layout positions. One half builds, shifts and rescales the image placement; the other derives a
 * stage map from aligned point pairs and refuses a map from two or three pairs whose scale strays
 * too far from the nominal one. QTransform applies the last call to a point first, so the build-up
 * calls read from the bottom up.
 */
#include "semplacement.h"

#include <QLineF>

#include <cmath>

namespace semplace {

namespace {

// The factors apply to the scale found, so for unitsPerMm = 1000 scales from about 834 to 1250
// pass. With a positive unitsPerMm, a negative scale, zero or NaN fails.
bool scaleWithinWindow(double scale, double unitsPerMm)
{
    return 0.8 * scale <= unitsPerMm && unitsPerMm <= 1.2 * scale;
}

} // namespace

double unitsPerMm(double databaseUnits)
{
    return 0.001 / databaseUnits;
}

double pixelSize(double viewFieldMm, double databaseUnits, int imageSize)
{
    return viewFieldMm / 1000.0 / databaseUnits / imageSize;
}

QTransform placementTransform(const Placement& p)
{
    QTransform t;
    t.translate(p.x, p.y);
    t.scale(p.scaleX, -p.scaleY);
    t.shear(p.shearX, p.shearY);
    t.rotate(p.angle);
    return t;
}

QPointF imageCentre(const Placement& placement, int snapSize)
{
    const int h = snapSize / 2;
    return placementTransform(placement).map(QPointF(h, h));
}

// x and y enter the transform as the final translation, so adding the centre's error to them moves
// it onto the target.
void moveCentreTo(Placement& placement, QPointF target, int snapSize)
{
    const QPointF shift = target - imageCentre(placement, snapSize);
    placement.x += shift.x();
    placement.y += shift.y();
}

double snapScale(double scale, double pixelSize)
{
    return scale < 0.9 * pixelSize || scale > 1.1 * pixelSize ? pixelSize : scale;
}

QTransform onePairMap(QPointF stage, QPointF layout, double k)
{
    QTransform map;
    map.translate(layout.x(), layout.y());
    map.scale(-k, -k);
    map.translate(-stage.x(), -stage.y());
    return map;
}

std::optional<QTransform> twoPairMap(QPointF stage0, QPointF layout0, QPointF stage1, QPointF layout1, double k)
{
    const QPointF dS = stage1 - stage0;
    const QPointF dL = layout1 - layout0;
    const double r = std::hypot(dL.x(), dL.y()) / std::hypot(dS.x(), dS.y());
    if (!scaleWithinWindow(r, k)) // also refuses identical stage points (r infinite or NaN)
        return std::nullopt;
    // This line runs from dS to the origin, so its angle is that of -dS. The rotation turns -dS
    // towards dL, and the negative scale then takes dS onto dL.
    const double stageAngle = QLineF(dS, QPointF(0, 0)).angle();
    const double layoutAngle = QLineF(QPointF(0, 0), dL).angle();
    QTransform map;
    map.translate(layout0.x(), layout0.y());
    map.scale(-r, -r);
    map.rotate(stageAngle - layoutAngle);
    map.translate(-stage0.x(), -stage0.y());
    return map;
}

std::optional<QTransform> threePairMap(const std::array<QPointF, 3>& stage, const std::array<QPointF, 3>& layout,
                                       double k)
{
    // Columns are the points in homogeneous form: M·S = L gives M = L·S⁻¹,
    // transposed into QTransform's row-vector convention.
    const QTransform s(stage[0].x(), stage[1].x(), stage[2].x(), stage[0].y(), stage[1].y(), stage[2].y(), 1, 1, 1);
    const QTransform l(layout[0].x(), layout[1].x(), layout[2].x(), layout[0].y(), layout[1].y(), layout[2].y(), 1, 1,
                       1);
    bool invertible = false;
    const QTransform sInverse = s.inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    const QTransform map = (l * sInverse).transposed();
    // Only the diagonal is tested; both entries must be near -k, as the stage axes run against the
    // layout axes.
    if (!scaleWithinWindow(-map.m11(), k) || !scaleWithinWindow(-map.m22(), k))
        return std::nullopt;
    return map;
}

} // namespace semplace
