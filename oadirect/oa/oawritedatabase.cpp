/*
 * Checks a design given as records and saves it through the design file writers, keeping the
 * reason for a failure as text in m_error. The saveLayoutDesign calls reduce to two routes: save()
 * validates the records and picks the box image or the general one, while saveBoxes() goes
 * straight to the box image. Both clear m_error first and run inside guarded(), so an OaError or a
 * failed allocation comes back as false with a message.
 */
#include "oawritedatabase.h"

#include "oaerror.h"
#include "oawritedesign.h"
#include "oawriteshapes.h"

#include <QDateTime>

#include <new>

namespace oa {

namespace {

// The first input the writer cannot store, as its message; empty when none.
QString checkInput(const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances,
    const WriteConnectivity& connectivity, bool checkBoundaries)
{
    for (const WriteShapeRecord& s : shapes) {
        if ((s.kind == WriteShapeKind::Path || s.kind == WriteShapeKind::Polygon) && s.points.size() < 2)
            return QStringLiteral("path/polygon shape needs >= 2 points");
    }
    for (const WriteInstRecord& i : instances) {
        if (i.library.isEmpty() || i.cell.isEmpty() || i.view.isEmpty())
            return QStringLiteral("instance needs a lib/cell/view master reference");
    }
    // Only the overload that takes connectivity asks for this check; the others pass a default
    // WriteConnectivity, so they have no boundaries to look at.
    if (checkBoundaries) {
        for (const QList<ObjPoint>& b : connectivity.boundaries) {
            if (b.size() < 3)
                return QStringLiteral("PR boundary polygon needs >= 3 points");
        }
    }
    return {};
}

// Runs one save, turning everything thrown inside into the error text.
template <typename Save>
bool guarded(QString& error, Save save)
{
    try {
        return save();
    } catch (const OaError& e) {
        error = e.message();
    } catch (const std::bad_alloc&) {
        error = QStringLiteral("out of memory while writing the database");
    }
    return false;
}

} // namespace

qint64 OaWriteDatabase::saveTime() const
{
    // A clock that is set replaces the system time, so a caller can fix the time written into the
    // image; otherwise it is whole seconds since the epoch.
    return clock ? clock() : QDateTime::currentSecsSinceEpoch();
}

bool OaWriteDatabase::save(const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes,
    const QList<WriteInstRecord>& instances, const WriteConnectivity& connectivity, bool checkBoundaries)
{
    m_error.clear();
    return guarded(m_error, [&] {
        m_error = checkInput(shapes, instances, connectivity, checkBoundaries);
        if (!m_error.isEmpty())
            return false;
        // The box image has no place for instances or connectivity, so it is tried only when both
        // are empty. layer and purpose start without a value and are read only after the fast path
        // returns true.
        if (instances.isEmpty() && connectivity.isEmpty()) {
            QList<ObjBox> boxes;
            QByteArray kinds;
            quint32 layer, purpose;
            if (tryBoxEllipseFastPath(shapes, boxes, kinds, layer, purpose))
                return writeDesignFile(path, cellName, layer, purpose, boxes, m_error, compress, kinds, saveTime());
        }
        return writeDesignFileGeneral(
            path, cellName, shapes, instances, connectivity, m_error, compress, saveTime());
    });
}

bool OaWriteDatabase::saveBoxes(const QString& path, const QString& cellName, quint32 layer, quint32 purpose,
    const QList<ObjBox>& boxes, const QByteArray& kinds)
{
    m_error.clear();
    return guarded(m_error,
        [&] { return writeDesignFile(path, cellName, layer, purpose, boxes, m_error, compress, kinds, saveTime()); });
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
    const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances,
    const WriteConnectivity& connectivity)
{
    return save(path, cellName, shapes, instances, connectivity, true);
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(const QString& path, const QString& cellName,
    const QList<WriteShapeRecord>& shapes, const QList<WriteInstRecord>& instances)
{
    return save(path, cellName, shapes, instances, WriteConnectivity{}, false);
}

bool OaWriteDatabase::saveLayoutDesignWithShapes(
    const QString& path, const QString& cellName, const QList<WriteShapeRecord>& shapes)
{
    return save(path, cellName, shapes, {}, WriteConnectivity{}, false);
}

bool OaWriteDatabase::saveLayoutDesignWithBoxes(const QString& path, const QString& cellName, quint32 layer,
    quint32 purpose, const QList<WriteBoxRecord>& boxes)
{
    QList<ObjBox> objBoxes;
    objBoxes.reserve(boxes.size());
    for (const WriteBoxRecord& b : boxes)
        objBoxes.append({b.x1, b.y1, b.x2, b.y2});
    // One kind byte for each box, all 8, so the two lists match in length: three boxes give three
    // bytes.
    return saveBoxes(path, cellName, layer, purpose, objBoxes, QByteArray(boxes.size(), char(8)));
}

bool OaWriteDatabase::saveEmptyLayoutDesign(const QString& path, const QString& cellName)
{
    // With no boxes the image gets neither shape tables nor a design box, so the zero layer and
    // purpose are not written anywhere.
    return saveBoxes(path, cellName, 0, 0, {}, {});
}

} // namespace oa
