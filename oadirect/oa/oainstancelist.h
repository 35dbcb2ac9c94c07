#pragma once

// The decoded instances of a design as columns: a fixed-size row per
// instance, the masters once each with the header that names them, and a
// side table holding what few rows have (array and vector attributes, a name
// of their own, a decode error), found by the row's place in the list.
// A name is kept as the row of the string table that holds it, or as the
// number of an automatic name, and made into text when it is asked for. A
// layout of a million placements then costs a row each, with no heap block
// per instance.

#include "oadesignrecords.h"
#include "oahugepagealloc.h"
#include "oastrings.h"

#include <QList>

#include <iterator>
#include <vector>

namespace oa {

class InstanceList;

// Where the name of a row comes from.
enum class InstanceNameKind : quint8 {
    Automatic, // "I__<number>"
    Stored,    // a string of the list's string table, by its row there
    Own,       // the text in the row's details
};

// The fixed fields of one instance: 24 bytes, as a million rows are fresh
// memory at every decode.
struct InstanceRow {
    qint32 row = -1; // as InstRecord::row
    ObjPoint origin;
    quint32 master = 0; // row of the list's masters, which keep the header too
    quint32 name = 0;   // the automatic number or the string row, by nameKind
    quint8 orientation = 0;
    quint8 subType = 1;
    InstanceNameKind nameKind = InstanceNameKind::Automatic;
    bool hasDetails = false; // an entry in the side table
};
static_assert(sizeof(InstanceRow) == 24, "a row grew");

// What only some instances have.
struct InstanceDetails {
    bool isArray = false;
    qint32 dx = 0;
    qint32 dy = 0;
    quint32 rows = 0;
    quint32 cols = 0;
    qint32 vectorDefIndex = -1;
    qint32 vectorStart = -1;
    qint32 vectorStop = -1;
    qint32 vectorBit = -1;
    QString name; // for InstanceNameKind::Own
    QString decodeError;
};

struct InstanceMaster {
    QString libName;
    QString cellName;
    QString viewName;
};

// One instance of an InstanceList, read in place; valid while the list is.
// The accessors are named as the fields of InstRecord.
class InstanceView {
public:
    qint32 row() const { return m_row->row; }
    QString name() const;
    // As name(), a stored name made in `blocks`, a few names to an allocation.
    QString name(TextBlocks& blocks) const;
    ObjPoint origin() const { return m_row->origin; }
    quint8 orientation() const { return m_row->orientation; }
    quint8 subType() const { return m_row->subType; }
    const QString& libName() const { return master().libName; }
    const QString& cellName() const { return master().cellName; }
    const QString& viewName() const { return master().viewName; }
    bool isArray() const { return details().isArray; }
    qint32 dx() const { return details().dx; }
    qint32 dy() const { return details().dy; }
    quint32 rows() const { return details().rows; }
    quint32 cols() const { return details().cols; }
    qint32 vectorDefIndex() const { return details().vectorDefIndex; }
    qint32 vectorStart() const { return details().vectorStart; }
    qint32 vectorStop() const { return details().vectorStop; }
    qint32 vectorBit() const { return details().vectorBit; }
    qint32 headerIndex() const; // -1 for none
    const QString& decodeError() const { return details().decodeError; }

private:
    friend class InstanceList;
    InstanceView(const InstanceList* list, const InstanceRow* row) : m_list(list), m_row(row) {}
    const InstanceMaster& master() const;
    const InstanceDetails& details() const;

    const InstanceList* m_list;
    const InstanceRow* m_row;
};

class InstanceList {
public:
    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = InstanceView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = InstanceView;

        const_iterator(const InstanceList* list, qsizetype i) : m_list(list), m_i(i) {}
        InstanceView operator*() const { return m_list->at(m_i); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_i; return was; }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const InstanceList* m_list;
        qsizetype m_i;
    };

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    InstanceView at(qsizetype i) const { return {this, &m_rows[std::size_t(i)]}; }
    InstanceView operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

    // The decoder's way in: the string table its Stored names index, room for
    // `rows` rows (callers bound it by the bytes their file holds), a master
    // and the header (from 1, -1 for none) that names it (its row is the
    // rows' `master`), a new row the caller fills in place and the details of
    // the row appended last, if it has any.
    void setStrings(const StringList& strings) { m_strings = strings; }
    void reserve(qsizetype rows);
    quint32 addMaster(const InstanceMaster& master, qint32 headerIndex);
    InstanceRow& appendRow() { return m_rows.emplace_back(); }
    void setLastRowDetails(InstanceDetails details);
    // A record, its name its own; its master is shared with the last row's
    // where they and their headers are the same.
    void append(const InstRecord& record);
    void clear();

private:
    friend class InstanceView;

    // The details of a row that has some (none when they are not found).
    const InstanceDetails& detailsOf(const InstanceRow* row) const;
    inline static const InstanceDetails noDetails{};

    struct Master {
        InstanceMaster names;
        qint32 headerIndex; // the header that names it
    };

    std::vector<InstanceRow, HugePageAllocator<InstanceRow>> m_rows;
    QList<Master> m_masters;
    QList<InstanceDetails> m_details;
    std::vector<qsizetype> m_detailedRows; // the place of each details' row, ascending
    StringList m_strings;
};

// Inline: a read asks them of every one of a million placements.
inline const InstanceMaster& InstanceView::master() const
{
    return m_list->m_masters[m_row->master].names;
}

inline qint32 InstanceView::headerIndex() const
{
    return m_list->m_masters[m_row->master].headerIndex;
}

inline const InstanceDetails& InstanceView::details() const
{
    return m_row->hasDetails ? m_list->detailsOf(m_row) : InstanceList::noDetails;
}

} // namespace oa
