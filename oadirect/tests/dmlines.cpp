#include "dmlines.h"

#include "oadatabase.h"

#include <QHash>

QStringList dmPropertyLines(const QString& path)
{
    oa::OaDatabase db;
    if (!db.load(path))
        return {db.error()};
    QHash<quint32, QString> nameOfRow;
    for (const oa::PropRecord& p : db.props())
        nameOfRow.insert(p.index - 1, p.name);
    QStringList lines;
    for (const oa::PropRecord& p : db.props()) {
        const QString type = oa::propSubTypeName(p.subType) + (p.appType.isEmpty() ? QString() : ':' + p.appType);
        const QString owner = p.ownerType == 0 ? nameOfRow.value(p.ownerIndex) : QStringLiteral("design");
        lines << QStringLiteral("%1 %2 %3 in %4").arg(p.name, type, p.value, owner);
    }
    return lines;
}
