// Designs the writers have collected, written to their view.
#include "oareadercommon.h"

#include "oalibfs.h"
#include "oawritedatabase.h"

#include <QObject>

namespace OaReaderCommon {

bool writeViewDesign(const QString& path, const QString& cellName, const QList<oa::WriteShapeRecord>& shapes,
                     const QList<oa::WriteInstRecord>& instances, const oa::WriteConnectivity& connectivity,
                     QString* reason)
{
    oa::OaWriteDatabase writer;
    if (!writer.saveLayoutDesignWithShapes(path, cellName, shapes, instances, connectivity)) {
        *reason = writer.error();
        return false;
    }
    // A view directory whose master.tag names another file would go on
    // opening that one: it names the file just written from now on.
    if (!OaLibFs::makePrimaryFile(path)) {
        *reason = QObject::tr("cannot update master.tag");
        return false;
    }
    return true;
}

} // namespace OaReaderCommon
