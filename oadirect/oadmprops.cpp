// data.dm properties as the readers see them: the design's own texts.
#include "oareadercommon.h"

#include <QFileInfo>

namespace OaReaderCommon {

bool loadDmProps(const QString& path, QHash<QString, QString>& props, QString& error)
{
    props.clear();
    if (!QFileInfo::exists(path))
        return true;
    oa::OaDatabase database;
    if (!database.load(path)) {
        error = database.error();
        return false;
    }
    try {
        database.decode(dmDecodeKinds());
        // Only the design's own properties are the cell's: the members of a
        // hierarchical property belong to it, not to the cell. A hierarchical
        // property itself has no value text to keep.
        constexpr quint8 hierarchical = 9;
        for (const oa::PropRecord& prop : database.props())
            if (prop.ownerType == oa::kNoRef && prop.subType != hierarchical && !database.text(prop.name).isEmpty())
                props.insert(database.text(prop.name), database.text(prop.value));
    } catch (const oa::OaError& e) {
        props.clear();
        error = e.message();
        return false;
    }
    return true;
}

} // namespace OaReaderCommon
