// Groups (1), group members (2), group definitions (77; 27 in a technology
// database) and connect definitions (21, designs).

#include "oarecordroom.h"
#include "oatabledecoder.h"

namespace oa {

QString groupDefKindName(quint32 kind)
{
    switch (kind) {
    case 0: return QStringLiteral("flat");
    case 1: return QStringLiteral("hier");
    case 2: return QStringLiteral("set");
    case kNoRef: return QString();
    default: return QString::number(kind);
    }
}

void OaTableDecoder::decodeGroupTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readRefs(table, 768);
    const QList<quint32> firstMems = readRefs(table, 769);
    const QList<quint32> groupDefs = readRefs(table, 772);
    RecordRoom<GroupRecord> groups(lists.groups, table.rows);
    // A design's groups mostly share one name: it is looked up again only
    // where its key changes (kNoRef names nothing).
    quint32 nameKey = kNoRef;
    QString name;
    for (quint32 i : liveRows(table)) {
        const quint32 key = refAt(names, i);
        if (key != nameKey) {
            nameKey = key;
            name = nameWithFallback(key);
        }
        if (name.isEmpty())
            continue;
        GroupRecord& group = groups.add();
        group.index = i + 1;
        // Copied inline and moved in: QString's copy assignment is a library call.
        group.name = QString(name);
        group.groupDef = refAt(groupDefs, i);
        group.firstMem = refAt(firstMems, i);
    }
    groups.finish();
}

void OaTableDecoder::decodeGroupMemTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> objects = readRefs(table, 770);
    const QList<quint32> objectTypes = readRefs(table, 771);
    const QList<quint32> groups = readRefs(table, 772);
    RecordRoom<GroupMemRecord> mems(lists.groupMems, table.rows);
    const quint32 rows = table.rows;
    if (liveRows(table).all() && quint32(groups.size()) >= rows && quint32(objects.size()) >= rows
        && quint32(objectTypes.size()) >= rows) {
        // A design holds many members and seldom a deleted one or a short
        // column: its rows are copied without the tests per row.
        GroupMemRecord* const added = mems.addAll();
        const quint32* const groupOf = groups.constData();
        const quint32* const objectOf = objects.constData();
        const quint32* const objectTypeOf = objectTypes.constData();
        for (quint32 i = 0; i < rows; ++i)
            added[i] = {i + 1, groupOf[i], objectOf[i], objectTypeOf[i]};
    } else {
        for (quint32 i : liveRows(table))
            mems.add() = {i + 1, refAt(groups, i), refAt(objects, i), refAt(objectTypes, i)};
    }
    mems.finish();
}

void OaTableDecoder::decodeGroupDefTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> names = readStringRefs(table, 512);
    QList<quint32> kinds = readRefs(table, 514);
    if (kinds.isEmpty())
        kinds = readRefs(table, 515);
    RecordRoom<GroupDefRecord> defs(lists.groupDefs, table.rows);
    for (quint32 i : liveRows(table)) {
        const quint32 kind = refAt(kinds, i);
        defs.add() = {i + 1, kind == kNoRef ? kNoRef : kind <= 2 ? kind : kind & 3, nameWithFallback(refAt(names, i))};
    }
    defs.finish();
}

void OaTableDecoder::decodeConnectDefTable(const FileTocEntry& entry)
{
    OaTable table;
    if (!openTable(entry, RowCount::NumUsed, table))
        return;
    const QList<quint32> nets = readRefs(table, 768);
    const QList<quint32> lookupNames = readStringRefs(table, 769);
    const QList<quint32> defaultNames = readStringRefs(table, 770);
    RecordRoom<ConnectDefRecord> defs(lists.connectDefs, table.rows);
    // Definitions mostly share their lookup name: it is looked up again only
    // where its key changes (kNoRef, no key, names nothing).
    quint32 lookupKey = kNoRef;
    QString lookupName;
    for (quint32 i : liveRows(table)) {
        if (refAt(lookupNames, i) != lookupKey) {
            lookupKey = refAt(lookupNames, i);
            lookupName = lookupStringFlexible(lookupKey);
        }
        // Filled in place: a record built aside and assigned costs its
        // texts' moves and the room's default record's release.
        ConnectDefRecord& def = defs.add();
        def.index = i + 1;
        // Copied inline and moved in: QString's copy assignment is a library call.
        def.lookupName = QString(lookupName);
        def.defaultName = lookupStringFlexible(refAt(defaultNames, i));
        def.net = refAt(nets, i);
    }
    defs.finish();
}

} // namespace oa
