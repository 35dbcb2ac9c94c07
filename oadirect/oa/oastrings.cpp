#include "oastrings.h"

#include <algorithm>

namespace oa {

qsizetype lowerBoundString(const StringList& strings, quint64 key)
{
    const auto it = std::lower_bound(strings.cbegin(), strings.cend(), key,
        [](const std::pair<quint64, QString>& entry, quint64 k) { return entry.first < k; });
    return it - strings.cbegin();
}

QString lookupString(const StringList& strings, quint64 key)
{
    const qsizetype i = lowerBoundString(strings, key);
    return i < strings.size() && strings[i].first == key ? strings[i].second : QString();
}

} // namespace oa
