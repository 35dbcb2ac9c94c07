#pragma once

#include "oashaperecords.h"
#include "oastrings.h"
#include "oatoc.h"

#include <QByteArray>
#include <QHash>
#include <QList>

namespace oa {

// Decodes the shape group of a design: layer-purpose-pair headers, layer
// headers and shapes. Created for one decode and dropped afterwards.
class OaShapeDecoder {
public:
    void decode(const QByteArray& data, bool swap, const QHash<quint64, quint32>& tableTypes,
        const QList<FileTocEntry>& toc, const StringList& strings);

    QList<ShapeRecord> shapes;
    QList<LppHeaderRecord> lppHeaders;
    QList<LayerHeaderRecord> layerHeaders;
};

} // namespace oa
