#pragma once

// Design-file assembly: the compact box and ellipse file and the general
// design file, built as one image in memory and then saved in one piece.

#include "oageometry.h"
#include "oawriterecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace oa {

// The image of a box and ellipse file: `kinds` holds one type byte per box
// (8 box, 3 ellipse; a missing entry counts as a box). No boxes: an empty design.
QByteArray buildBoxDesignImage(const QString& cellName, quint32 layer, quint32 purpose, const QList<ObjBox>& boxes,
    const QByteArray& kinds, qint64 saveTime, bool compress);

// The image of a general design file. Indices between the records are taken
// as given (the entry point checks them).
QByteArray buildGeneralDesignImage(const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, qint64 saveTime, bool compress);

// The image the entry point writes for a design of shapes only: the box and
// ellipse file when it takes them, else the general file.
QByteArray buildShapesDesignImage(
    const QString& cellName, const QList<WriteShapeRecord>& shapes, qint64 saveTime, bool compress);

// Build and save; false with the reason in `error`. With `compress` the
// images are compressed as a whole (an OaError when that fails).
bool writeDesignFile(const QString& path, const QString& cellName, quint32 layer, quint32 purpose,
    const QList<ObjBox>& boxes, QString& error, bool compress, const QByteArray& kinds, qint64 saveTime);
bool writeDesignFileGeneral(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, QString& error, bool compress,
    qint64 saveTime);

} // namespace oa
