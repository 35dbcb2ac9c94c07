#include "oatabletypemap.h"

#include <algorithm>

namespace oa {

namespace {

bool byDataId(const TableTypeMap::Pair& a, const TableTypeMap::Pair& b)
{
    return a.dataId < b.dataId;
}

} // namespace

TableTypeMap::TableTypeMap(std::vector<Pair> listed)
    : m_pairs(std::move(listed))
{
    // Stable, so that of equal data IDs the one listed last ends their run.
    // Files list their data IDs nearly in order, which an insertion sort takes
    // in about one pass; a long list goes to the library's sort, whose buffer
    // costs more than a short list takes to sort.
    constexpr size_t kInsertionSortMost = 64;
    if (m_pairs.size() <= kInsertionSortMost) {
        for (size_t i = 1; i < m_pairs.size(); ++i) {
            const Pair pair = m_pairs[i];
            size_t at = i;
            for (; at > 0 && pair.dataId < m_pairs[at - 1].dataId; --at)
                m_pairs[at] = m_pairs[at - 1];
            m_pairs[at] = pair;
        }
    } else if (!std::is_sorted(m_pairs.begin(), m_pairs.end(), byDataId)) {
        std::stable_sort(m_pairs.begin(), m_pairs.end(), byDataId);
    }
    auto kept = m_pairs.begin();
    for (const Pair& pair : m_pairs) {
        if (kept != m_pairs.begin() && (kept - 1)->dataId == pair.dataId)
            (kept - 1)->type = pair.type;
        else
            *kept++ = pair;
    }
    m_pairs.erase(kept, m_pairs.end());
}

const quint32* TableTypeMap::find(quint64 dataId) const
{
    const auto at = std::lower_bound(m_pairs.begin(), m_pairs.end(), Pair{dataId, 0}, byDataId);
    return at != m_pairs.end() && at->dataId == dataId ? &at->type : nullptr;
}

const QHash<quint64, quint32>& TableTypeMap::hash() const
{
    if (m_hash.isEmpty() && !m_pairs.empty()) {
        m_hash.reserve(qsizetype(m_pairs.size()));
        for (const Pair& pair : m_pairs)
            m_hash.insert(pair.dataId, pair.type);
    }
    return m_hash;
}

} // namespace oa
