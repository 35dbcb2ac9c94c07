#pragma once

// Geometry of the microscope image on the layout: the placement transform
// Korvane draws the image with, and the stage maps that take stage positions
// (millimetres) to layout positions (database units), learnt from one, two or
// three aligned point pairs.

#include <QPointF>
#include <QTransform>

#include <array>
#include <optional>

namespace semplace {

// Korvane's seven placement values for the background image.
struct Placement {
    double x = 0, y = 0;
    double scaleX = 1, scaleY = 1;
    double shearX = 0, shearY = 0;
    double angle = 0; // degrees
};

// Database units per millimetre, for `databaseUnits` metres per database unit.
double unitsPerMm(double databaseUnits);

// Database units per image pixel when `viewFieldMm` spans `imageSize` pixels.
double pixelSize(double viewFieldMm, double databaseUnits, int imageSize);

// Image pixel → layout position: rotated first, then sheared, scaled (with y
// flipped, image rows run down, layout y up) and translated last.
QTransform placementTransform(const Placement& placement);

// Where the placement puts image pixel (h, h), h = snapSize / 2.
QPointF imageCentre(const Placement& placement, int snapSize);

// Shifts the placement so that its image centre lands on `target`.
void moveCentreTo(Placement& placement, QPointF target, int snapSize);

// A scale more than 10 % away from the nominal pixel size snaps back to it.
double snapScale(double scale, double pixelSize);

// One pair: stage s maps to layout − k·(s − stage), k = units per mm; the
// stage axes run against the layout axes.
QTransform onePairMap(QPointF stage, QPointF layout, double unitsPerMm);

// Two pairs: the rotation with uniform scale r = |Δlayout| / |Δstage| that maps
// both pairs; none unless k lies within 0.8·r to 1.2·r.
std::optional<QTransform> twoPairMap(QPointF stage0, QPointF layout0, QPointF stage1, QPointF layout1,
                                     double unitsPerMm);

// Three pairs: the affine map that takes each stage point onto its layout
// point; none when the stage points lie on one line or when either axis scale
// lies outside 0.8 to 1.2 times −k.
std::optional<QTransform> threePairMap(const std::array<QPointF, 3>& stage, const std::array<QPointF, 3>& layout,
                                       double unitsPerMm);

} // namespace semplace
