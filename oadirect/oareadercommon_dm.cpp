// data.dm properties: read through the reader, written through the writer as
// a design named "data" that holds nothing but string properties.
#include "oareadercommon.h"

#include "oawritedatabase.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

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
            if (prop.ownerType == oa::kNoRef && prop.subType != hierarchical && !prop.name.isEmpty())
                props.insert(prop.name, prop.value);
    } catch (const oa::OaError& e) {
        props.clear();
        error = e.message();
        return false;
    }
    return true;
}

bool saveDmProps(const QString& path, const QHash<QString, QString>& props, QString& error)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Sorted by name, so that the same properties always give the same file.
    QStringList names = props.keys();
    std::sort(names.begin(), names.end());
    oa::WriteConnectivity connectivity;
    connectivity.props.reserve(names.size());
    for (const QString& name : names) {
        oa::WritePropRecord prop;
        prop.name = name;
        prop.valueType = oa::WritePropType::String;
        prop.stringValue = props.value(name);
        prop.ownerKind = -1;
        prop.ownerIndex = -1;
        connectivity.props.append(prop);
    }
    oa::OaWriteDatabase writer;
    if (!writer.saveLayoutDesignWithShapes(path, QStringLiteral("data"), {}, {}, connectivity)) {
        error = writer.error();
        return false;
    }
    return true;
}

QHash<QString, QString> unquoteDmProps(const QHash<QString, QString>& props)
{
    QHash<QString, QString> unquoted;
    for (auto it = props.cbegin(); it != props.cend(); ++it)
        unquoted.insert(it.key(), stripParamQuotes(it.value()));
    return unquoted;
}

} // namespace OaReaderCommon
