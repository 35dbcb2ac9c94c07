#include "oadesigndecoder.h"

namespace oa {

void OaDesignDecoder::decode(const QByteArray&, bool, const QHash<quint64, quint32>&, const QList<FileTocEntry>&,
    const StringList&)
{
    instances.clear();
    vias.clear();
}

} // namespace oa
