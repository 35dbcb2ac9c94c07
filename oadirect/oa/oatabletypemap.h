#pragma once

// The data-table map of a database: the object-table type of each data ID it
// maps. A load fills it once and looks up every TOC entry in it, where a hash
// costs more to fill than a small file's whole load. Files number their tables
// below a few hundred, so the types of small data IDs sit in an array
// indexed by ID; the rare larger ones are sorted pairs. The decoders get the
// type of each TOC entry with the entry; a QHash of the map is made for the
// callers that ask.

#include <QHash>
#include <QtGlobal>

#include <array>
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
    explicit TableTypeMap(const std::vector<Pair>& listed);

    // Filled in place (a move would copy the array): clear(), add() each
    // pair in the order the file lists them, then finish().
    void clear();
    void add(quint64 dataId, quint32 type)
    {
        if (dataId < kDirectIds) {
            m_size += !m_mappedById[dataId];
            m_mappedById[dataId] = true;
            m_typeById[dataId] = type;
        } else {
            addPair({dataId, type});
        }
    }
    void finish();

    // Data IDs below this one are held in the array by ID.
    static constexpr quint64 kDirectIds = 512;

    // How many data IDs are mapped.
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    // The type mapped to `dataId`, or null.
    // Inline: a load looks up every entry of its table of contents. The
    // search of the pairs halves the range without a branch on the
    // comparison, which a processor cannot predict for data IDs in no order.
    const quint32* find(quint64 dataId) const
    {
        if (dataId < kDirectIds)
            return m_mappedById[dataId] ? &m_typeById[dataId] : nullptr;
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
    // Appends a pair of a data ID past the array. Files list a few such IDs:
    // the first pair takes room for those, so that they cost one allocation.
    void addPair(Pair pair);
    // Sorts the pairs by data ID, keeping of each the type listed last.
    void sortPairs();

    // The types of the data IDs below kDirectIds, by ID, held in the object:
    // for a small file an allocation would cost more than the look-ups it
    // serves. A type is set only where its ID is mapped.
    std::array<quint32, kDirectIds> m_typeById;
    std::array<bool, kDirectIds> m_mappedById{};
    std::vector<Pair> m_pairs;              // the other data IDs: ascending, each once
    qsizetype m_size = 0;                   // mapped data IDs in both
    mutable QHash<quint64, quint32> m_hash; // hash(), empty until asked for
};

} // namespace oa
