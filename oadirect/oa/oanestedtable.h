#pragma once

// Object tables are small column stores: a nested table of contents, found
// through the table's leading length word, names each member column by a
// 64-bit member ID. These readers locate and decode such columns. They never
// modify the data and never throw: failure is a false result, an empty list,
// -1 or a default value.

#include "bytereader.h"
#include "oalistblocks.h"
#include "oageometry.h"

#include <QList>

#include <algorithm>
#include <initializer_list>
#include <type_traits>
#include <utility>

namespace oa {

// What a table's column offsets count from.
enum class ColumnBase : quint8 {
    Stored,      // the offset as stored (shape and design tables)
    StoredPlus4, // stored + 4: the column after the count word the offset names (the table decoder's)
};

// How a nested table of contents is looked for, and which one is believed.
struct NestedTocSearch {
    // Where the contents may start, tried in this order. Each start is taken
    // to the next multiple of 8 before the contents are read there.
    enum class Start : quint8 {
        LeadWord,        // where the table's leading length word points
        LeadWordOrSkips, // there, else 4, 8, 12 and 16 bytes in; a zero length word is passed over
        // As LeadWordOrSkips, each start also tried 4, 8, 12 and 16 bytes on,
        // as it is and 8-aligned.
        LeadWordOrShiftedSkips,
    };
    Start start = Start::LeadWord;
    ColumnBase base = ColumnBase::StoredPlus4;
    quint32 maxCapacity = 100000; // the most member slots the contents may declare
    quint32 minMembers = 1;
    quint32 maxMembers = 100000;
    bool membersWithinCapacity = true; // the member count may not exceed the slots
    bool sizes = true;                 // a column size follows each offset (and is kept)

    // The searches of the three decoders. The table decoder's tables: the defaults.
    static NestedTocSearch objectTables() { return {}; }
    // Shape tables and their sub-tables: the length word or a few words in,
    // offsets as stored, any number of slots.
    static NestedTocSearch shapeTables()
    {
        NestedTocSearch s;
        s.start = Start::LeadWordOrSkips;
        s.base = ColumnBase::Stored;
        s.maxCapacity = 0xFFFFFFFFu;
        s.membersWithinCapacity = false;
        return s;
    }
    // Instance, via and header tables: their contents drift a few words from
    // where the length word points; at least 4 of at most 64 slots, no sizes.
    static NestedTocSearch designTables()
    {
        NestedTocSearch s;
        s.start = Start::LeadWordOrShiftedSkips;
        s.base = ColumnBase::Stored;
        s.maxCapacity = 64;
        s.minMembers = 4;
        s.maxMembers = 64;
        s.sizes = false;
        return s;
    }
};

// A value per member of one table of contents, with the look-ups of a hash
// map. The members are kept sorted, then their values, in one list of 64-bit
// words that the maps of one table of contents share: a table's offsets and
// sizes are one allocation, a look-up a binary search and a walk over the
// values a walk over one array; an iterator is a pointer to a value.
template <typename T>
class MemberMap {
    static_assert(std::is_integral_v<T> && sizeof(T) == sizeof(quint64), "values are kept as 64-bit words");

public:
    using iterator = T*;
    using const_iterator = const T*;

    MemberMap() = default;
    MemberMap(std::initializer_list<std::pair<quint64, T>> entries)
    {
        for (const auto& entry : entries)
            insert(entry.first, entry.second);
    }
    // The `count` members at the start of `store`, ascending and each once,
    // and their values, the `count` words from `valuesAt`.
    static MemberMap inStore(QList<quint64> store, qsizetype count, qsizetype valuesAt)
    {
        Q_ASSERT(count <= valuesAt && valuesAt + count <= store.size());
        MemberMap map;
        map.m_store = std::move(store);
        map.m_count = count;
        map.m_valuesAt = valuesAt;
        return map;
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    bool contains(quint64 member) const { return indexOf(member) >= 0; }
    T value(quint64 member, T defaultValue = T()) const
    {
        const qsizetype i = indexOf(member);
        return i < 0 ? defaultValue : cbegin()[i];
    }
    const_iterator constFind(quint64 member) const
    {
        const qsizetype i = indexOf(member);
        return i < 0 ? cend() : cbegin() + i;
    }
    void insert(quint64 member, T value)
    {
        const qsizetype i = lowerBound(member);
        if (i < m_count && members()[i] == member) {
            begin()[i] = value;
            return;
        }
        QList<quint64> store(2 * (m_count + 1));
        quint64* to = store.data();
        to = std::copy_n(members(), i, to);
        *to++ = member;
        to = std::copy_n(members() + i, m_count - i, to);
        to = std::copy_n(words() + m_valuesAt, i, to);
        *to++ = quint64(value);
        std::copy_n(words() + m_valuesAt + i, m_count - i, to);
        *this = inStore(std::move(store), m_count + 1, m_count + 1);
    }
    void remove(quint64 member)
    {
        const qsizetype i = indexOf(member);
        if (i < 0)
            return;
        QList<quint64> store(2 * (m_count - 1));
        quint64* to = store.data();
        to = std::copy_n(members(), i, to);
        to = std::copy_n(members() + i + 1, m_count - i - 1, to);
        to = std::copy_n(words() + m_valuesAt, i, to);
        std::copy_n(words() + m_valuesAt + i + 1, m_count - i - 1, to);
        *this = inStore(std::move(store), m_count - 1, m_count - 1);
    }

    // The values to change in place; a store shared with other maps is
    // copied first.
    iterator begin() { return reinterpret_cast<T*>(m_store.data() + m_valuesAt); }
    iterator end() { return begin() + m_count; }
    const_iterator begin() const { return cbegin(); }
    const_iterator end() const { return cend(); }
    const_iterator cbegin() const { return reinterpret_cast<const T*>(words() + m_valuesAt); }
    const_iterator cend() const { return cbegin() + m_count; }

private:
    const quint64* words() const { return m_store.constData(); }
    const quint64* members() const { return words(); }
    qsizetype lowerBound(quint64 member) const
    {
        return std::lower_bound(members(), members() + m_count, member) - members();
    }
    qsizetype indexOf(quint64 member) const
    {
        const qsizetype i = lowerBound(member);
        return i < m_count && members()[i] == member ? i : -1;
    }

    QList<quint64> m_store; // the members, ascending, from 0; their values from m_valuesAt
    qsizetype m_count = 0;
    qsizetype m_valuesAt = 0;
};

// The member IDs of one table of contents as the file lists them, read-only,
// in the list of words its maps share.
class MemberList {
public:
    using value_type = quint64;
    using const_iterator = const quint64*;
    using iterator = const_iterator;

    MemberList() = default;
    // The `count` words of `store` from `at`.
    MemberList(QList<quint64> store, qsizetype at, qsizetype count)
        : m_store(std::move(store))
        , m_at(at)
        , m_count(count)
    {
        Q_ASSERT(at >= 0 && count >= 0 && at + count <= m_store.size());
    }

    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    const_iterator begin() const { return m_store.constData() + m_at; }
    const_iterator end() const { return begin() + m_count; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    friend bool operator==(const MemberList& list, const QList<quint64>& ids)
    {
        return std::equal(list.begin(), list.end(), ids.cbegin(), ids.cend());
    }

private:
    QList<quint64> m_store;
    qsizetype m_at = 0;
    qsizetype m_count = 0;
};

// The parsed nested table of contents of one object table.
struct NestedToc {
    MemberList memberIds;                // in file order
    MemberMap<qint64> columnOffsets;     // member -> column start relative to the table start (see `base`)
    MemberMap<quint64> columnSizes;      // member -> stored column size, when the search keeps sizes
    quint32 memberCount = 0;
    ColumnBase base = ColumnBase::StoredPlus4;

    NestedToc() = default;
    NestedToc(const NestedToc&) = default;
    NestedToc& operator=(const NestedToc&) = default;
    NestedToc(NestedToc&& other) noexcept { *this = std::move(other); }
    NestedToc& operator=(NestedToc&& other) noexcept
    {
        memberIds = std::exchange(other.memberIds, {});
        columnOffsets = std::exchange(other.columnOffsets, {});
        columnSizes = std::exchange(other.columnSizes, {});
        memberCount = std::exchange(other.memberCount, 0);
        base = other.base;
        return *this;
    }
};

// Common member IDs.
namespace Member {
constexpr quint64 NumUsedAlt = 2;
constexpr quint64 NumUsed = 3;
constexpr quint64 FlagsData = 259;
constexpr quint64 RowIndex = 260;
} // namespace Member

// The column-reader family over one data buffer (the file, or its inflated image).
class OaNestedTableReader {
public:
    OaNestedTableReader() = default;
    OaNestedTableReader(const QByteArray& data, bool swap);

    const ByteReader& byteReader() const { return m_reader; }

    // The table's nested table of contents as the table decoder's tables keep
    // it (at the leading length word, offsets stored + 4).
    // Its words are made in `lists` where given.
    bool parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out,
        ListBlocks<quint64>* lists = nullptr) const;
    // False when the contents parseNestedToc would find cannot list `member`:
    // a scan of the member IDs alone, cheaper than a parse for a caller that
    // wants one member of tables that mostly lack it.
    bool mayListMember(qint64 tableStart, qint64 tableEnd, quint64 member) const;
    // The column offset and stored size that parseNestedToc's maps would
    // give `member`, read without a parse, for a caller that wants one
    // member; false where they would give it none.
    bool findMemberColumn(qint64 tableStart, qint64 tableEnd, quint64 member, qint64& offset, quint64& size) const;
    // The one parser of nested tables of contents: the first `search` finds
    // and believes within [tableStart, tableEnd). Never throws.
    static bool findNestedToc(const ByteReader& reader, qint64 tableStart, qint64 tableEnd,
        const NestedTocSearch& search, NestedToc& out, ListBlocks<quint64>* lists = nullptr);
    static qint64 tocColumnOffset(const NestedToc& toc, quint64 member);
    static quint64 tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize);
    // The end of column `member`, which starts at `start` in what ends at
    // `end`: the next column's start, capped at `end`; a column that no
    // column follows runs to `end`, as a large table's bytes go on past any
    // fixed guess.
    static qint64 columnEndWithin(const NestedToc& toc, quint64 member, qint64 start, qint64 end);
    // The bytes from a column at `offset` to the next column after it, or
    // `defaultSize` when none follows.
    static quint64 sizeToNextColumn(const NestedToc& toc, qint64 offset, quint64 defaultSize);
    // `start` plus the stored size of `member` in `sizes`, or `limit` when
    // there is none, `start` lies past `limit` or the size reaches past it.
    static qint64 sizedEnd(qint64 start, const MemberMap<quint64>& sizes, quint64 member, qint64 limit);
    // Rows in use: the word of member 3, else of member 2 (each 1 to
    // maxTableRows), else the member count.
    quint32 readTableNumUsed(qint64 tableStart, const NestedToc& toc) const;

    // Index tables: one integer per row after a marker and width code found
    // within 32 bytes of the column start. As references (stored - 1; 0 means
    // none = 0xFFFFFFFF) or as stored. The lists are made in `lists` where
    // given, else each allocated on its own.
    bool readOaIndexTbl(qint64 columnStart, qint64 columnEnd, QList<quint32>& out,
        ListBlocks<quint32>* lists = nullptr) const;
    bool readOaUInt16Tbl(qint64 columnStart, qint64 columnEnd, QList<quint32>& out,
        ListBlocks<quint32>* lists = nullptr) const;
    bool readStoredColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 member,
        QList<quint32>& out, ListBlocks<quint32>* lists = nullptr) const;
    bool readStringRefColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 member,
        QList<quint32>& out, ListBlocks<quint32>* lists = nullptr) const;

    bool readVarMemPoint(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 member, quint32 row,
        ObjPoint& out) const;
    bool readVarMemBox(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 member, quint32 row,
        ObjBox& out) const;
    // The flags of rows 0 to rows - 1, as many as the column holds within the
    // table; the list made in `lists` where given.
    QList<quint16> readFlagsColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint32 rows,
        ListBlocks<quint16>* lists = nullptr) const;
    bool locatePoolValueCol(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 poolMember,
        quint64 subMember, qint64& start, qint64& end) const;

private:
    // Absolute start of a member's column, or -1 when absent or outside the buffer.
    qint64 columnStart(qint64 tableStart, const NestedToc& toc, quint64 member) const;
    // `start`, or -1 when it lies outside the buffer.
    qint64 startInBuffer(qint64 start) const;
    bool readIndexTable(qint64 columnStart, qint64 columnEnd, const int* offsets, bool asReferences,
        QList<quint32>& out, ListBlocks<quint32>* lists) const;

    ByteReader m_reader;
};

} // namespace oa
