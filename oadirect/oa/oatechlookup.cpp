#include "oatechlookup.h"

namespace oa {

TechNameLookup::TechNameLookup(const QList<TechNameRecord>& list)
    : m_list(&list), m_byIndex(size_t(list.size())), m_byNumber(size_t(list.size()))
{
    extend();
}

void TechNameLookup::extend()
{
    if (!m_list)
        return;
    const QList<TechNameRecord>& list = *m_list;
    m_byIndex.reserve(size_t(list.size()));
    m_byNumber.reserve(size_t(list.size()));
    for (; m_indexed < list.size(); ++m_indexed) { // the first match stays
        m_byIndex.insert(list[m_indexed].index, quint32(m_indexed));
        m_byNumber.insert(quint32(list[m_indexed].number), quint32(m_indexed));
    }
}

const TechNameRecord* TechNameLookup::byIndex(quint32 index) const
{
    const quint32 at = m_byIndex.find(index);
    return at == IdMap::kAbsent ? nullptr : &m_list->at(at);
}

const TechNameRecord* TechNameLookup::byNumber(quint32 number) const
{
    const quint32 at = m_byNumber.find(number);
    return at == IdMap::kAbsent ? nullptr : &m_list->at(at);
}

const TechNameRecord* TechNameLookup::byNumberOrIndex(quint32 value) const
{
    const quint32 first = qMin(m_byIndex.find(value), m_byNumber.find(value));
    return first == IdMap::kAbsent ? nullptr : &m_list->at(first);
}

} // namespace oa
