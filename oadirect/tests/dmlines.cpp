/*
 * Lists the properties in two passes, the first to learn the name of every row, because an owner
 * may come later in the file than what it owns.
 */
#include "dmlines.h"

#include "oadatabase.h"

#include <QHash>

QStringList dmPropertyLines(const QString& path)
{
    oa::OaDatabase db;
    if (!db.load(path))
        return {db.error()};
    // p.index counts from 1 and ownerIndex from 0: index 3 is stored as row 2.
    QHash<quint32, QString> nameOfRow;
    for (const oa::PropRecord& p : db.props())
        nameOfRow.insert(p.index - 1, db.text(p.name));
    QStringList lines;
    for (const oa::PropRecord& p : db.props()) {
        const QString& appType = db.text(p.appType);
        const QString type = oa::propSubTypeName(p.subType) + (appType.isEmpty() ? QString() : ':' + appType);
        const QString owner = p.ownerType == 0 ? nameOfRow.value(p.ownerIndex) : QStringLiteral("design");
        lines << QStringLiteral("%1 %2 %3 in %4").arg(db.text(p.name), type, db.text(p.value), owner);
    }
    return lines;
}
