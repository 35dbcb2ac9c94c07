#include "oashapedecoder.h"

namespace oa {

void OaShapeDecoder::decode(const QByteArray&, bool, const QHash<quint64, quint32>&, const QList<FileTocEntry>&,
    const StringList&)
{
    shapes.clear();
    lppHeaders.clear();
    layerHeaders.clear();
}

} // namespace oa
