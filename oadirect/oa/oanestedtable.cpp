#include "oanestedtable.h"

#include "oaindexcolumns.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace oa {

namespace {

constexpr qint32 kMaxVarMemCoordinate = 99999999;
// Stored column offsets are clamped here: far beyond any buffer, yet small
// enough that adding row offsets to them cannot overflow.
constexpr qint64 kMaxColumnOffset = qint64(1) << 48;

// Header positions searched, relative to the column start.
constexpr int kIndexOffsets[] = {0, 4, 8, 12, 16, 20, 24, 28, 32};
constexpr int kUInt16Offsets[] = {8, 4, 0, 12, 16, 20, 24, 28, 32};

// Where the contents of an object table start: where its leading length word
// points, taken to the next multiple of 8; -1 when their 16-byte head does
// not lie inside the table and the buffer.
qint64 leadWordContents(const ByteReader& reader, qint64 tableStart, qint64 tableEnd)
{
    if (tableStart < 0 || tableEnd < tableStart + 4 || !reader.has(tableStart, 4))
        return -1;
    const qint64 n0 = alignUp8(tableStart + qint64(reader.peekLeU4(tableStart)));
    return n0 <= tableEnd - 16 && reader.has(n0, 16) ? n0 : -1;
}

// The member count `n` of the contents at `n0` (their head inside the
// buffer), when `search` believes them.
bool believedMembers(const ByteReader& reader, qint64 n0, const NestedTocSearch& search, quint32& n)
{
    const quint32 capacity = reader.peekU4(n0 + 8);
    n = reader.peekU4(n0 + 12);
    if (capacity < 1 || capacity > search.maxCapacity || n < search.minMembers || n > search.maxMembers
        || (search.membersWithinCapacity && n > capacity))
        return false;
    // The arrays need only lie within the buffer, not the table.
    const qint64 arrays = search.sizes ? 3 : 2;
    return reader.has(n0 + 16, 8 * arrays * qint64(n));
}

// The column offset a table of contents keeps for a `stored` one; false for
// an all-ones offset (or any beyond the signed range), which marks a member
// without a column. Large ones are clamped so that adding row offsets to
// them cannot overflow.
bool keptColumnOffset(quint64 stored, ColumnBase base, qint64& offset)
{
    if (stored > quint64(std::numeric_limits<qint64>::max()))
        return false;
    offset = std::min(qint64(stored), kMaxColumnOffset) + (base == ColumnBase::StoredPlus4 ? 4 : 0);
    return true;
}

// `start` plus `size`, or `limit` when `start` lies past it or the size
// reaches past it.
qint64 endWithin(qint64 start, quint64 size, qint64 limit)
{
    return start > limit || size > quint64(limit - start) ? limit : start + qint64(size);
}

} // namespace

OaNestedTableReader::OaNestedTableReader(const QByteArray& data, bool swap)
    : m_reader(data, swap)
{
}

bool OaNestedTableReader::parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out,
    ListBlocks<quint64>* lists) const
{
    return findNestedToc(m_reader, tableStart, tableEnd, NestedTocSearch(), out, lists);
}

bool OaNestedTableReader::mayListMember(qint64 tableStart, qint64 tableEnd, quint64 member) const
{
    // The one place parseNestedToc looks: where the leading length word points.
    const qint64 n0 = leadWordContents(m_reader, tableStart, tableEnd);
    if (n0 < 0)
        return false;
    const quint32 n = m_reader.peekU4(n0 + 12);
    if (n > NestedTocSearch::objectTables().maxMembers || !m_reader.has(n0 + 16, 8 * qint64(n)))
        return false;
    // The IDs were checked above: they are compared in place, with the
    // member in the file's byte order.
    const quint64 stored = m_reader.swap ? qbswap(member) : member;
    const uchar* const ids = reinterpret_cast<const uchar*>(m_reader.bytes.constData()) + n0 + 16;
    for (quint32 i = 0; i < n; ++i) {
        quint64 id;
        std::memcpy(&id, ids + 8 * qsizetype(i), sizeof id);
        if (id == stored)
            return true;
    }
    return false;
}

bool OaNestedTableReader::findMemberColumn(qint64 tableStart, qint64 tableEnd, quint64 member, qint64& offset,
    quint64& size) const
{
    const NestedTocSearch search = NestedTocSearch::objectTables();
    const qint64 n0 = leadWordContents(m_reader, tableStart, tableEnd);
    quint32 n = 0;
    if (n0 < 0 || !believedMembers(m_reader, n0, search, n))
        return false;
    const auto word = [&](qint64 i) { return m_reader.peekU8(n0 + 16 + 8 * i); };
    // The member's last entry is the one that counts.
    for (qint64 i = qint64(n) - 1; i >= 0; --i) {
        if (word(i) != member)
            continue;
        if (!keptColumnOffset(word(qint64(n) + i), search.base, offset))
            return false;
        size = word(2 * qint64(n) + i);
        return true;
    }
    return false;
}

namespace {

// Tables of contents of up to this many members are put in member order by
// insertion: writers list their members in a few ascending runs, so that
// few entries move. Longer ones, which only damage gives, are sorted.
constexpr qsizetype kSortedInPlaceMembers = 64;

// The distinct members of the `n` IDs `ids` in ascending order into
// `members`, and into `listedAt` the position in `ids` of each one's last
// listing; returns how many there are.
qsizetype sortByMember(const quint64* ids, quint32 n, quint64* members, quint32* listedAt)
{
    qsizetype count = 0;
    if (n <= kSortedInPlaceMembers) {
        for (quint32 i = 0; i < n; ++i) {
            const quint64 id = ids[i];
            // Mostly a run goes on: the member follows the last one in place.
            if (count == 0 || members[count - 1] < id) {
                members[count] = id;
                listedAt[count++] = i;
                continue;
            }
            qsizetype at = count;
            for (; at > 0 && members[at - 1] > id; --at) {
                members[at] = members[at - 1];
                listedAt[at] = listedAt[at - 1];
            }
            if (at > 0 && members[at - 1] == id) {
                // Listed before: this entry counts instead, and the members
                // moved up for it go back.
                listedAt[at - 1] = i;
                std::copy(members + at + 1, members + count + 1, members + at);
                std::copy(listedAt + at + 1, listedAt + count + 1, listedAt + at);
                continue;
            }
            members[at] = id;
            listedAt[at] = i;
            ++count;
        }
        return count;
    }
    std::vector<std::pair<quint64, quint32>> byMember(n);
    for (quint32 i = 0; i < n; ++i)
        byMember[i] = {ids[i], i};
    std::sort(byMember.begin(), byMember.end());
    for (quint32 k = 0; k < n; ++k) {
        if (k + 1 < n && byMember[k + 1].first == byMember[k].first)
            continue;
        members[count] = byMember[k].first;
        listedAt[count] = byMember[k].second;
        ++count;
    }
    return count;
}

// The contents at `n0` (8-aligned, its 16-byte head inside the table), if
// `search` believes them.
bool readNestedTocAt(const ByteReader& reader, qint64 n0, const NestedTocSearch& search, NestedToc& out,
    ListBlocks<quint64>* lists)
{
    quint32 n = 0;
    if (!believedMembers(reader, n0, search, n))
        return false;
    const qint64 arrays = search.sizes ? 3 : 2;
    // The members, their offsets, their sizes and the members in file order
    // in one list, which the maps and the member list share; the entries
    // dropped leave their words unused. It is sized for every entry and
    // filled through pointers (the arrays were checked above): a table of
    // contents costs no capacity check per entry.
    const qsizetype fileOrderAt = arrays * qsizetype(n);
    const qsizetype storeWords = fileOrderAt + qsizetype(n);
    ListRoom<quint64> room(lists, storeWords);
    quint64* member = room.data();
    quint64* columnOffset = member + n;
    quint64* columnSize = columnOffset + n;
    quint64* memberIds = member + fileOrderAt;
    // The arrays were checked above: their words are read in place.
    const uchar* const words = reinterpret_cast<const uchar*>(reader.bytes.constData()) + n0 + 16;
    const auto word = [&](qsizetype i) {
        quint64 v;
        std::memcpy(&v, words + 8 * i, sizeof v);
        return reader.swap ? qbswap(v) : v;
    };
    for (quint32 i = 0; i < n; ++i)
        memberIds[i] = word(i);
    // The distinct members in order and the file position of each one's
    // last entry, which is the one that counts.
    QVarLengthArray<quint32, kSortedInPlaceMembers> listedAt(n);
    const qsizetype distinct = sortByMember(memberIds, n, member, listedAt.data());
    qsizetype kept = 0;
    for (qsizetype k = 0; k < distinct; ++k) {
        const quint32 i = listedAt[k];
        qint64 offset = 0;
        if (!keptColumnOffset(word(qsizetype(n) + i), search.base, offset))
            continue;
        member[kept] = member[k];
        columnOffset[kept] = quint64(offset);
        if (search.sizes)
            columnSize[kept] = word(2 * qsizetype(n) + i);
        ++kept;
    }
    QList<quint64> store = room.take();
    out.base = search.base;
    out.memberIds = MemberList(store, fileOrderAt, n);
    if (search.sizes)
        out.columnSizes = MemberMap<quint64>::inStore(store, kept, 2 * qsizetype(n));
    out.columnOffsets = MemberMap<qint64>::inStore(std::move(store), kept, n);
    out.memberCount = n;
    return true;
}

} // namespace

bool OaNestedTableReader::findNestedToc(const ByteReader& reader, qint64 tableStart, qint64 tableEnd,
    const NestedTocSearch& search, NestedToc& out, ListBlocks<quint64>* lists)
{
    using Start = NestedTocSearch::Start;
    out = NestedToc();
    if (tableStart < 0 || tableEnd < tableStart + 4 || !reader.has(tableStart, 4))
        return false;
    const quint32 lead = reader.peekLeU4(tableStart);
    // The candidates are tried as they come, the first believed one wins:
    // most tables hold their contents where the first one looks. Each is
    // taken up to a multiple of 8.
    const auto foundAt = [&](qint64 start) {
        const qint64 n0 = alignUp8(start);
        return n0 <= tableEnd - 16 && reader.has(n0, 16) && readNestedTocAt(reader, n0, search, out, lists);
    };
    const auto foundAfterSkip = [&](qint64 skip) {
        if (skip == 0 && search.start != Start::LeadWord)
            return false;
        const qint64 c = tableStart + skip;
        if (search.start != Start::LeadWordOrShiftedSkips)
            return foundAt(c);
        for (qint64 d : {0, 4, 8, 12, 16})
            if (foundAt(c + d))
                return true;
        return false;
    };
    if (foundAfterSkip(qint64(lead)))
        return true;
    if (search.start != Start::LeadWord)
        for (qint64 skip : {4, 8, 12, 16})
            if (foundAfterSkip(skip))
                return true;
    return false;
}

qint64 OaNestedTableReader::tocColumnOffset(const NestedToc& toc, quint64 member)
{
    return toc.columnOffsets.value(member, -1);
}

quint64 OaNestedTableReader::tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize)
{
    const auto it = toc.columnOffsets.constFind(member);
    return it == toc.columnOffsets.cend() ? defaultSize : sizeToNextColumn(toc, *it, defaultSize);
}

qint64 OaNestedTableReader::columnEndWithin(const NestedToc& toc, quint64 member, qint64 start, qint64 end)
{
    return qMin(end, posAdd(start, qint64(tocColumnSize(toc, member, bytesBetween(start, end)))));
}

quint64 OaNestedTableReader::sizeToNextColumn(const NestedToc& toc, qint64 offset, quint64 defaultSize)
{
    bool found = false;
    qint64 nearest = 0;
    for (qint64 g : toc.columnOffsets)
        if (g > offset && (!found || g < nearest)) {
            nearest = g;
            found = true;
        }
    return found ? quint64(nearest - offset) : defaultSize;
}

qint64 OaNestedTableReader::columnStart(qint64 tableStart, const NestedToc& toc, quint64 member) const
{
    const auto it = toc.columnOffsets.constFind(member);
    return it == toc.columnOffsets.cend() ? -1 : startInBuffer(posAdd(tableStart, *it));
}

qint64 OaNestedTableReader::startInBuffer(qint64 start) const
{
    return start >= 0 && start <= m_reader.size() ? start : -1;
}

quint32 OaNestedTableReader::readTableNumUsed(qint64 tableStart, const NestedToc& toc) const
{
    for (quint64 member : {Member::NumUsed, Member::NumUsedAlt}) {
        // The count members are single words at their stored offset, 4 bytes
        // before the column start; the word at the column start is the next
        // member's (member 3's for member 2, member 4's for member 3).
        const qint64 column = columnStart(tableStart, toc, member);
        const qint64 at = column - 4;
        if (column >= 4 && m_reader.has(at, 4)) {
            const quint32 v = qFromLittleEndian(m_reader.peekRawU4(at));
            if (v >= 1 && v <= maxTableRows(m_reader.size()))
                return v;
        }
    }
    return toc.memberCount;
}

bool OaNestedTableReader::readIndexTable(qint64 start, qint64 end, const int* offsets, bool asReferences,
    QList<quint32>& out, ListBlocks<quint32>* lists) const
{
    const char* data = m_reader.bytes.constData();
    for (int i = 0; i < 9; ++i) {
        const qint64 h = start + offsets[i];
        if (h > end - 8 || !m_reader.has(h, 8))
            continue;
        const quint32 marker = qFromLittleEndian<quint32>(data + h);
        const quint32 w = qFromLittleEndian<quint32>(data + h + 4);
        if (marker < 0xC0000000u || w < 1 || w > 8)
            continue;
        const qint64 width = w == 3 ? 4 : w;
        const qint64 k = (end - (h + 8)) / width;
        if (k < 1 || k > maxTableRows(m_reader.size()))
            continue;
        // Reading all k entries fails exactly when the last one lies past the buffer.
        if (!m_reader.has(h + 8, k * width))
            continue;
        // One loop per width: the entries are most of a table's bytes.
        ListRoom<quint32> room(lists, k);
        quint32* values = room.data();
        const char* p = data + h + 8;
        const quint32 bias = asReferences ? 1 : 0;
        switch (w) {
        case 1:
            for (qint64 j = 0; j < k; ++j)
                values[j] = quint8(p[j]) - bias;
            break;
        case 2:
            for (qint64 j = 0; j < k; ++j)
                values[j] = qFromLittleEndian<quint16>(p + 2 * j) - bias;
            break;
        case 4: // apart from width 8, so that the compiler reads several entries a step
            for (qint64 j = 0; j < k; ++j)
                values[j] = qFromLittleEndian<quint32>(p + 4 * j) - bias;
            break;
        case 8:
            for (qint64 j = 0; j < k; ++j)
                values[j] = qFromLittleEndian<quint32>(p + 8 * j) - bias;
            break;
        default: // widths 3, 5, 6, 7 carry no usable value
            for (qint64 j = 0; j < k; ++j)
                values[j] = 0u - bias;
            break;
        }
        out = room.take();
        return true;
    }
    return false;
}

bool OaNestedTableReader::readOaIndexTbl(qint64 start, qint64 end, QList<quint32>& out,
    ListBlocks<quint32>* lists) const
{
    out.clear();
    if (start < 0 || start > m_reader.size() || end < start + 9)
        return false;
    return readIndexTable(start, end, kIndexOffsets, true, out, lists);
}

bool OaNestedTableReader::readOaUInt16Tbl(qint64 start, qint64 end, QList<quint32>& out,
    ListBlocks<quint32>* lists) const
{
    out.clear();
    if (start < 0 || start > m_reader.size() || end < start + 16)
        return false;
    return readIndexTable(start, end, kUInt16Offsets, false, out, lists);
}

bool OaNestedTableReader::readStoredColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc,
    quint64 member, QList<quint32>& out, ListBlocks<quint32>* lists) const
{
    out.clear();
    const qint64 start = columnStart(tableStart, toc, member);
    return start >= 0 && readOaUInt16Tbl(start, tableEnd, out, lists);
}

bool OaNestedTableReader::readStringRefColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc,
    quint64 member, QList<quint32>& out, ListBlocks<quint32>* lists) const
{
    out.clear();
    const qint64 start = columnStart(tableStart, toc, member);
    return start >= 0
        && (readOaUInt16Tbl(start, tableEnd, out, lists) || readOaIndexTbl(start, tableEnd, out, lists));
}

bool OaNestedTableReader::readVarMemPoint(qint64 tableStart, qint64 tableEnd, const NestedToc& toc,
    quint64 member, quint32 row, ObjPoint& out) const
{
    const qint64 column = columnStart(tableStart, toc, member);
    if (column < 0)
        return false;
    const qint64 s = column + 8 * qint64(row);
    for (qint64 header : {12, 8, 4}) {
        const qint64 p = s + header;
        if (p > tableEnd - 8 || !m_reader.has(p, 8))
            continue;
        const qint32 x = qint32(m_reader.peekU4(p));
        const qint32 y = qint32(m_reader.peekU4(p + 4));
        if (std::abs(qint64(x)) <= kMaxVarMemCoordinate && std::abs(qint64(y)) <= kMaxVarMemCoordinate) {
            out = {x, y};
            return true;
        }
    }
    return false;
}

bool OaNestedTableReader::readVarMemBox(qint64 tableStart, qint64 tableEnd, const NestedToc& toc, quint64 member,
    quint32 row, ObjBox& out) const
{
    const qint64 column = columnStart(tableStart, toc, member);
    if (column < 0)
        return false;
    const qint64 p = column + 16 * qint64(row) + 4;
    if (p > tableEnd - 16 || !m_reader.has(p, 16))
        return false;
    out = {qint32(m_reader.peekU4(p)), qint32(m_reader.peekU4(p + 4)), qint32(m_reader.peekU4(p + 8)),
        qint32(m_reader.peekU4(p + 12))};
    return true;
}

QList<quint16> OaNestedTableReader::readFlagsColumn(qint64 tableStart, qint64 tableEnd, const NestedToc& toc,
    quint32 rows, ListBlocks<quint16>* lists) const
{
    // A word, the number of words up to the entries (1 to 64), the entry
    // width (1 or 2), then one entry per row.
    QList<quint16> flags;
    const qint64 p = columnStart(tableStart, toc, Member::FlagsData);
    if (p < 0 || p > tableEnd - 8 || !m_reader.has(p, 12))
        return flags;
    const quint32 f = qFromLittleEndian(m_reader.peekRawU4(p + 4));
    const quint32 g = qFromLittleEndian(m_reader.peekRawU4(p + 8));
    if (f < 1 || f > 64 || (g != 1 && g != 2))
        return flags;
    const qint64 first = p + 8 + 4 * qint64(f);
    const qint64 limit = qMin(tableEnd, m_reader.size());
    if (limit < first)
        return flags;
    const qint64 held = qMin(qint64(rows), (limit - first) / qint64(g));
    // Every entry lies before `limit`, inside the data: read them in place.
    const uchar* entries = reinterpret_cast<const uchar*>(m_reader.bytes.constData()) + first;
    ListRoom<quint16> room(lists, held);
    quint16* out = room.data();
    if (g == 1)
        for (qint64 row = 0; row < held; ++row)
            out[row] = entries[row];
    else
        for (qint64 row = 0; row < held; ++row)
            out[row] = qFromLittleEndian<quint16>(entries + 2 * row);
    return room.take();
}

qint64 OaNestedTableReader::sizedEnd(qint64 start, const MemberMap<quint64>& sizes, quint64 member, qint64 limit)
{
    const auto it = sizes.constFind(member);
    return it == sizes.cend() ? limit : endWithin(start, *it, limit);
}

bool OaNestedTableReader::locatePoolValueCol(qint64 tableStart, qint64 tableEnd, const NestedToc& toc,
    quint64 poolMember, quint64 subMember, qint64& start, qint64& end) const
{
    const qint64 s = columnStart(tableStart, toc, poolMember);
    if (s < 0)
        return false;
    if (tableEnd < s)
        return false;
    const qint64 poolEnd = sizedEnd(s, toc.columnSizes, poolMember, tableEnd);
    qint64 offset = 0;
    quint64 size = 0;
    if (!findMemberColumn(s, poolEnd, subMember, offset, size))
        return false;
    const qint64 sub = startInBuffer(posAdd(s, offset));
    if (sub < 0)
        return false;
    start = sub;
    end = endWithin(sub, size, poolEnd);
    return end >= start + 8;
}

} // namespace oa
