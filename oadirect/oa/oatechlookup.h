#pragma once

#include "oaidmap.h"
#include "oatechrecords.h"

#include <QList>
#include <QStringView>

namespace oa {

// Finds technology name rows by `index` and by `number` in constant time,
// answering as a walk over the list in order would (the first match wins).
// Valid while the rows it has indexed are unchanged; rows appended to the list
// since are indexed by extend().
class TechNameLookup {
public:
    TechNameLookup() = default;
    explicit TechNameLookup(const QList<TechNameRecord>& list);

    // Indexes the rows appended to the list since it was last indexed, so
    // that the look-up answers as one built from the whole list: a list that
    // grows by tables is not indexed again from its first row.
    void extend();

    const TechNameRecord* byIndex(quint32 index) const;
    const TechNameRecord* byNumber(quint32 number) const; // number compared as its 32 bits
    // The first record whose number or index equals `value`.
    const TechNameRecord* byNumberOrIndex(quint32 value) const;

private:
    const QList<TechNameRecord>* m_list = nullptr;
    qsizetype m_indexed = 0; // the rows of the list indexed so far
    IdMap m_byIndex;  // index -> position in the list
    IdMap m_byNumber; // number -> position in the list
};

// The layer rule a constraint definition makes.
enum class LayerRule : quint8 { None, Width, Spacing };

// The rule a constraint definition of this name makes: a name holding
// "minWidth" a width, else one holding "minSpacing" or "MinSpace" a spacing,
// ignoring case as QString::contains does.
LayerRule layerRuleOfName(QStringView name);

} // namespace oa
