#pragma once

// The native OpenAccess writer: one OaWriteDatabase per save. Each entry point
// checks the records, builds the whole design file in memory and writes it in
// one piece through a temporary file; it returns false with a plain message in
// error() instead of throwing.

#include "oawriterecords.h"

#include <QList>
#include <QString>

#include <functional>

namespace oa {

class CompactBoxes;

class OaWriteDatabase {
public:
    // The main entry: layouts, schematics, symbols and a cell's data.dm (cell
    // name "data"). Boxes and ellipses on one layer-purpose with nothing else
    // take the compact file; everything else the general design file.
    bool saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
        const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances,
        const WriteConnectivity& connectivity);
    // As above with no connectivity (and so no boundary check).
    bool saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
        const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances);
    bool saveLayoutDesignWithShapes(
        const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes);
    // Every record a box on `layer` and `purpose`; no checks.
    bool saveLayoutDesignWithBoxes(const QString& path, const QString& cellName, quint32 layer, quint32 purpose,
        const QList<WriteBoxRecord>& boxes);
    bool saveEmptyLayoutDesign(const QString& path, const QString& cellName);

    // Empty after a successful save; the reason of the last failure otherwise.
    const QString& error() const { return m_error; }

    // Compress the written database as a whole. No caller sets it.
    bool compress = false;
    // The save time stamped into the header, in seconds since 1970 UTC;
    // unset: the current time. Fixing it makes the output reproducible.
    std::function<qint64()> clock;

private:
    bool save(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
        const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, bool checkBoundaries);
    bool saveBoxes(const QString& path, const QString& cellName, CompactBoxes boxes);
    qint64 saveTime() const;

    QString m_error;
};

} // namespace oa
