#include "oatechlookup.h"

#include <limits>

namespace oa {

TechNameLookup::TechNameLookup(const QList<TechNameRecord>& list)
    : m_list(&list)
{
    m_byIndex.reserve(list.size());
    m_byNumber.reserve(list.size());
    for (qsizetype i = list.size() - 1; i >= 0; --i) { // backwards: the first match stays
        m_byIndex.insert(list[i].index, i);
        m_byNumber.insert(quint32(list[i].number), i);
    }
}

const TechNameRecord* TechNameLookup::byIndex(quint32 index) const
{
    const auto it = m_byIndex.constFind(index);
    return it == m_byIndex.cend() ? nullptr : &m_list->at(*it);
}

const TechNameRecord* TechNameLookup::byNumber(quint32 number) const
{
    const auto it = m_byNumber.constFind(number);
    return it == m_byNumber.cend() ? nullptr : &m_list->at(*it);
}

const TechNameRecord* TechNameLookup::byNumberOrIndex(quint32 value) const
{
    const qsizetype none = std::numeric_limits<qsizetype>::max();
    const qsizetype first = qMin(m_byIndex.value(value, none), m_byNumber.value(value, none));
    return first == none ? nullptr : &m_list->at(first);
}

} // namespace oa
