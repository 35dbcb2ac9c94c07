#pragma once

// The data-table map of a database: the object-table type of each data ID it
// maps. A load fills it once and looks up a few sections in it, so it keeps
// sorted pairs in one allocation, where a hash costs more to fill than a small
// file's whole load. The decoders get the type of each TOC entry with the
// entry; a QHash of the map is made for the callers that ask.

#include <QHash>
#include <QtGlobal>

#include <vector>

namespace oa {

class TableTypeMap {
public:
    struct Pair {
        quint64 dataId;
        quint32 type;
    };

    TableTypeMap() = default;
    // The pairs in the order the file lists them; of a data ID listed twice
    // the later type counts.
    explicit TableTypeMap(std::vector<Pair> listed);

    // How many data IDs are mapped.
    qsizetype size() const { return qsizetype(m_pairs.size()); }
    bool isEmpty() const { return m_pairs.empty(); }
    // The type mapped to `dataId`, or null.
    // Inline: a load looks up every entry of its table of contents. The
    // search halves the range without a branch on the comparison, which a
    // processor cannot predict for data IDs in no order.
    const quint32* find(quint64 dataId) const
    {
        if (m_pairs.empty())
            return nullptr;
        const Pair* first = m_pairs.data();
        for (size_t count = m_pairs.size(); count > 1; count -= count / 2)
            first = first[count / 2 - 1].dataId < dataId ? first + count / 2 : first;
        return first->dataId == dataId ? &first->type : nullptr;
    }
    bool contains(quint64 dataId) const { return find(dataId) != nullptr; }
    // The same map as a hash.
    const QHash<quint64, quint32>& hash() const;

private:
    std::vector<Pair> m_pairs;              // ascending data IDs, each once
    mutable QHash<quint64, quint32> m_hash; // hash(), empty until asked for
};

} // namespace oa
