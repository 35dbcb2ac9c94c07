// The technologies a technology database references (TechHeader, 21): a
// technology that takes its layers and via definitions from another one
// keeps that one's library name here.

#include "oatabledecoder.h"

namespace oa {

namespace {

constexpr quint64 kLibraryName = 768;

} // namespace

void OaTableDecoder::decodeTechHeaderTable(const FileTocEntry& entry)
{
    // Member 2 counts the rows, deleted ones too.
    OaTable table;
    if (!openTable(entry, RowCount::Member2, table))
        return;
    const QList<quint32> names = readRefs(table, kLibraryName);
    for (quint32 i : liveRows(table)) {
        if (i >= quint32(names.size()))
            break;
        const QString name = lookupLocalNameRef(names[i]);
        if (!name.isEmpty() && !lists.techReferences.contains(name))
            lists.techReferences.append(name);
    }
}

} // namespace oa
