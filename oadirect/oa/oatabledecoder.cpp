#include "oatabledecoder.h"

namespace oa {

void OaTableDecoder::decode(const QByteArray&, bool, quint16, const QHash<quint64, quint32>&,
    const QList<FileTocEntry>&, const StringList&)
{
    lists = TableLists();
}

} // namespace oa
