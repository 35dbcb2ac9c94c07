#pragma once

// The data-table map of a database: the object-table type of each data ID it
// maps. A load fills it once and looks up a few sections in it, so it keeps
// sorted pairs in one allocation, where a hash costs more to fill than a small
// file's whole load. The shape and design decoders get the type of each TOC
// entry with the entry; a QHash of the map is made for the callers that ask.

#include <QHash>
#include <QtGlobal>

#include <algorithm>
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
    // Inline: a load looks up every entry of its table of contents.
    const quint32* find(quint64 dataId) const
    {
        const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), dataId,
            [](const Pair& pair, quint64 id) { return pair.dataId < id; });
        return at != m_pairs.end() && at->dataId == dataId ? &at->type : nullptr;
    }
    bool contains(quint64 dataId) const { return find(dataId) != nullptr; }
    // The same map as a hash.
    const QHash<quint64, quint32>& hash() const;

private:
    std::vector<Pair> m_pairs;              // ascending data IDs, each once
    mutable QHash<quint64, quint32> m_hash; // hash(), empty until asked for
};

} // namespace oa
