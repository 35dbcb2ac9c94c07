#include "oatechlookup.h"

#include "oastrings.h"

#include <algorithm>

namespace oa {

namespace {

// Whether the ASCII `word`, in lower case, stands at `at` of `units`
// ignoring case.
bool asciiWordAt(const char16_t* units, qsizetype size, qsizetype at, QLatin1String word)
{
    if (at + word.size() > size)
        return false;
    for (qsizetype k = 0; k < word.size(); ++k) {
        const char16_t c = units[at + k];
        if ((c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : c) != char16_t(word[k].unicode()))
            return false;
    }
    return true;
}

} // namespace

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

// An ASCII name is read once, as the three words share their start; any
// other goes through containsIgnoringCase, whose Unicode folding may match
// more.
LayerRule layerRuleOfName(QStringView name)
{
    const char16_t* units = reinterpret_cast<const char16_t*>(name.utf16());
    const qsizetype size = name.size();
    if (std::any_of(units, units + size, [](char16_t c) { return c >= 0x80; })) {
        if (containsIgnoringCase(name, QLatin1String("minWidth")))
            return LayerRule::Width;
        return containsIgnoringCase(name, QLatin1String("minSpacing"))
                || containsIgnoringCase(name, QLatin1String("MinSpace"))
            ? LayerRule::Spacing
            : LayerRule::None;
    }
    bool spacing = false;
    for (qsizetype at = 0; at + 3 <= size; ++at) {
        // Most letters are no 'm' or 'M': they are passed over without the call.
        if ((units[at] | 0x20) != 'm' || !asciiWordAt(units, size, at, QLatin1String("min")))
            continue;
        if (asciiWordAt(units, size, at + 3, QLatin1String("width")))
            return LayerRule::Width;
        spacing = spacing || asciiWordAt(units, size, at + 3, QLatin1String("spacing"))
            || asciiWordAt(units, size, at + 3, QLatin1String("space"));
    }
    return spacing ? LayerRule::Spacing : LayerRule::None;
}

} // namespace oa
