#include "oatabletypemap.h"

#include <algorithm>

namespace oa {

namespace {

// A function object rather than a function, so that the sorts inline it.
constexpr auto byDataId = [](const TableTypeMap::Pair& a, const TableTypeMap::Pair& b) {
    return a.dataId < b.dataId;
};

// The most pairs the placings may move in all, per pair listed, before the
// list counts as out of order.
constexpr size_t kMovesPerPair = 8;

// The pairs the first one past the array takes room for.
constexpr size_t kFirstPairsRoom = 16;

} // namespace

TableTypeMap::TableTypeMap(const std::vector<Pair>& listed)
{
    clear();
    for (const Pair& pair : listed)
        add(pair.dataId, pair.type);
    finish();
}

void TableTypeMap::clear()
{
    m_mappedById.fill(false);
    m_pairs.clear();
    m_size = 0;
    m_hash.clear();
}

void TableTypeMap::addPair(Pair pair)
{
    if (m_pairs.empty())
        m_pairs.reserve(kFirstPairsRoom);
    m_pairs.push_back(pair);
}

void TableTypeMap::finish()
{
    sortPairs();
    m_size += qsizetype(m_pairs.size());
}

void TableTypeMap::sortPairs()
{
    // Files list their data IDs in a few ascending runs (the fixed, dynamic
    // and further fixed tables), so each pair below the one before it is
    // placed among the sorted pairs before it, found by a binary search, after
    // any of its data ID. A list that would move more pairs than that goes to
    // the library's stable sort, which keeps the order of equal data IDs that
    // the placings so far left.
    const auto begin = m_pairs.begin();
    size_t movesLeft = kMovesPerPair * m_pairs.size();
    bool repeated = false; // whether a data ID may be listed more than once
    for (size_t i = 1; i < m_pairs.size(); ++i) {
        const Pair pair = m_pairs[i];
        if (!(pair.dataId < m_pairs[i - 1].dataId)) {
            repeated = repeated || pair.dataId == m_pairs[i - 1].dataId;
            continue;
        }
        const auto at = std::upper_bound(begin, begin + i, pair, byDataId);
        const size_t moved = size_t(begin + i - at);
        if (moved > movesLeft) {
            std::stable_sort(m_pairs.begin(), m_pairs.end(), byDataId);
            repeated = true;
            break;
        }
        repeated = repeated || (at != begin && (at - 1)->dataId == pair.dataId);
        movesLeft -= moved;
        std::move_backward(at, begin + i, begin + i + 1);
        *at = pair;
    }
    if (!repeated)
        return;
    // Of equal data IDs, the one listed last ends their run and keeps its type.
    auto kept = m_pairs.begin();
    for (const Pair& pair : m_pairs) {
        if (kept != m_pairs.begin() && (kept - 1)->dataId == pair.dataId)
            (kept - 1)->type = pair.type;
        else
            *kept++ = pair;
    }
    m_pairs.erase(kept, m_pairs.end());
}

const QHash<quint64, quint32>& TableTypeMap::hash() const
{
    if (m_hash.isEmpty() && m_size != 0) {
        m_hash.reserve(m_size);
        for (quint64 id = 0; id < kDirectIds; ++id)
            if (m_mappedById[id])
                m_hash.insert(id, m_typeById[id]);
        for (const Pair& pair : m_pairs)
            m_hash.insert(pair.dataId, pair.type);
    }
    return m_hash;
}

} // namespace oa
