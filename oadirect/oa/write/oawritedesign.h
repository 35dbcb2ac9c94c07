#pragma once

// Design-file assembly: the compact box and ellipse file and the general
// design file, built as one image in memory and then saved in one piece.

#include "oageometry.h"
#include "oawriterecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

class CompactBoxes;
class GeneralShapes;

// The image of a box and ellipse file of boxes on one pair. No boxes: an
// empty design.
QByteArray buildBoxDesignImage(const QString& cellName, CompactBoxes boxes, qint64 saveTime, bool compress);

// The image of a general design file. Indices between the records are taken
// as given (the entry point checks them).
QByteArray buildGeneralDesignImage(const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, qint64 saveTime, bool compress);
// The same with the shapes' compact boxes gathered already (CompactBoxes::of),
// and their general rows when `general` is given (else they are gathered
// here when the compact tables do not take the shapes).
QByteArray buildGeneralDesignImage(const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, const CompactBoxes& boxes,
    GeneralShapes* general, qint64 saveTime, bool compress);

// The image the entry point writes for a design of shapes only: the box and
// ellipse file when it takes them, else the general file.
QByteArray buildShapesDesignImage(
    const QString& cellName, const QList<WriteShapeRecord>& shapes, qint64 saveTime, bool compress);

// Build and save; false with the reason in `error`. With `compress` the
// images are compressed as a whole (an OaError when that fails).
bool writeDesignFile(
    const QString& path, const QString& cellName, CompactBoxes boxes, QString& error, bool compress, qint64 saveTime);
bool writeDesignFileGeneral(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, QString& error, bool compress,
    qint64 saveTime);

} // namespace oa
