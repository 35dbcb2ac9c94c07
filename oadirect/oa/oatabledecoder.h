#pragma once

#include "oastrings.h"
#include "oatablelists.h"
#include "oatoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa {

// Decodes every object table that is neither a shape nor an instance/via
// table. Created for one decode and dropped afterwards.
class OaTableDecoder {
public:
    void decode(const QByteArray& data, bool swap, quint16 dbType, const QHash<quint64, quint32>& tableTypes,
        const QList<FileTocEntry>& toc, const StringList& strings);

    TableLists lists;
};

} // namespace oa
