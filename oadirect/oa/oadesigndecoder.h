#pragma once

#include "oadesignrecords.h"
#include "oastrings.h"
#include "oatoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa {

// Decodes the instance/via group of a design. Created for one decode and
// dropped afterwards.
class OaDesignDecoder {
public:
    void decode(const QByteArray& data, bool swap, const QHash<quint64, quint32>& tableTypes,
        const QList<FileTocEntry>& toc, const StringList& strings);

    QList<InstRecord> instances;
    QList<ViaRecord> vias;
};

} // namespace oa
