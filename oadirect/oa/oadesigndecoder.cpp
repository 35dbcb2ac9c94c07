// The design decoder's frame: finding its tables, the name machinery and its
// own nested-table readers.

#include "oadesigndecoder.h"

#include "oaindexcolumns.h"

#include <iterator>

namespace oa {

namespace {

// Turns the design part of a database image into instance and via records. A decode first clears
// the last run's state and loads the name table, since instance and via names are resolved through
// it and the string list; the instance, via parameter and via tables follow. Each table is located
// by type and data ID, and its columns through a nested table of contents. Whole columns are read
// once and kept in a cache keyed by reading and position, shared by the row look-ups.
constexpr quint32 kInstType = 18;
constexpr quint32 kInstHeaderType = 16;
constexpr quint32 kDesignViaParamType = 47;
constexpr quint32 kViaType = 64;
constexpr quint32 kViaHeaderType = 42;
constexpr quint64 kInstDataId = 263;
constexpr quint64 kInstHeaderDataId = 261;
constexpr quint64 kDesignViaParamDataId = 265;
constexpr quint64 kViaDataId = 264;
constexpr quint64 kViaHeaderDataId = 262;
constexpr quint64 kNameTableMember = 257;

// The table of a type: the largest with the preferred data ID, else the
// largest of at least 64 bytes.
const FileTocEntry* findTable(const QList<FileTocEntry>& toc, quint32 type, quint64 preferredId)
{
    // The result points into toc and so lives no longer than that list. Entries of equal size keep
    // the earlier one, as only a strictly larger entry replaces it.
    const FileTocEntry* preferred = nullptr;
    const FileTocEntry* fallback = nullptr;
    for (const FileTocEntry& e : toc) {
        // An entry with the preferred ID counts even below 64 bytes; the size limit holds only for
        // the others, which merely share the type.
        if (e.empty || e.tableType != type || (e.dataId != preferredId && e.size < 64))
            continue;
        if (e.dataId == preferredId && (!preferred || e.size > preferred->size))
            preferred = &e;
        if (e.size >= 64 && (!fallback || e.size > fallback->size))
            fallback = &e;
    }
    return preferred ? preferred : fallback;
}

bool isAutomaticName(const QString& name)
{
    return name.startsWith(QLatin1String("I__")) || name.startsWith(QLatin1String("V__"));
}

} // namespace

void OaDesignDecoder::decode(const QByteArray& data, bool swap, const QList<FileTocEntry>& toc,
    const StringList& stringTable)
{
    instances.clear();
    vias.clear();
    viaParams.clear();
    strings = StringLookup(stringTable);
    stringList = stringTable;
    // Cache keys hold positions but not the buffer they refer to, so columns of an earlier
    // database would otherwise answer for this one.
    columnCache.clear();
    reader = ByteReader(data, swap);

    parseNameTbl(toc);
    const FileTocEntry* inst = findTable(toc, kInstType, kInstDataId);
    const FileTocEntry* instHeader = findTable(toc, kInstHeaderType, kInstHeaderDataId);
    if (inst && instHeader)
        decodeInstTable(*inst, *instHeader);
    // Read ahead of the vias, which carry copies of their parameter sets.
    if (const FileTocEntry* params = findTable(toc, kDesignViaParamType, kDesignViaParamDataId))
        decodeDesignViaParamTable(*params);
    const FileTocEntry* via = findTable(toc, kViaType, kViaDataId);
    const FileTocEntry* viaHeader = findTable(toc, kViaHeaderType, kViaHeaderDataId);
    if (via && viaHeader)
        decodeViaTable(*via, *viaHeader);
}

// ---- names -----------------------------------------------------------------

// Splits a library name "lib.cell.view" into its parts where cell or view is
// missing; anything but three parts stays as it is. With cell and view stored
// apart, the library name is whole, dots and all ("my.lib.v2").
void splitCombinedLcv(QString& lib, QString& cell, QString& view)
{
    if (lib.isEmpty() || !lib.contains(QLatin1Char('.')) || (!cell.isEmpty() && !view.isEmpty()))
        return;
    const QStringList parts = lib.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return;
    // Only an empty part is filled: "a.b.c" with cell "x" and no view gives "a", "x", "c". The
    // library is cut to its first part in either case.
    if (cell.isEmpty())
        cell = parts[1];
    if (view.isEmpty())
        view = parts[2];
    lib = parts[0];
}


// "I__<n>" or "V__<n>": one allocation, as every unnamed row gets one.
static QString automaticName(char16_t prefix, qint64 n)
{
    // Filled from the end backwards. The longest text is 19 digits, a sign and the three prefix
    // characters, 23 in all.
    char16_t text[24];
    qsizetype at = std::size(text);
    // Negating after the conversion to unsigned keeps the smallest qint64 from overflowing.
    quint64 magnitude = n < 0 ? 0 - quint64(n) : quint64(n);
    // Runs at least once, so that 0 still gets its digit.
    do {
        text[--at] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (n < 0)
        text[--at] = u'-';
    // Written right to left, hence the underscores come before the prefix letter: 12 with 'I' ends
    // up as "I__12", and -5 as "I__-5".
    for (char16_t c : {u'_', u'_', prefix})
        text[--at] = c;
    return QString(reinterpret_cast<const QChar*>(text + at), qsizetype(std::size(text)) - at);
}

QString OaDesignDecoder::autoInstName(qint64 n)
{
    return automaticName(u'I', n);
}

QString OaDesignDecoder::autoViaName(qint64 n)
{
    return automaticName(u'V', n);
}

void OaDesignDecoder::parseNameTbl(const QList<FileTocEntry>& toc)
{
    nameTable.clear();
    nameKinds = NameTableKinds();
    for (const FileTocEntry& e : toc) {
        if (e.dataId != DataId::NameTbl || e.empty)
            continue;
        const qint64 start = toPos(e.offset);
        const qint64 end = toPos(saturatingEnd(e.offset, e.size));
        NestedToc nested;
        // Without a nested table of contents or the column, the name table stays empty and every
        // row then has an empty name.
        const qint64 offset = parseNestedToc(start, end, nested) ? tocColumnOffset(nested, kNameTableMember) : -1;
        if (offset >= 0)
            readOaUInt16Tbl(start + offset, end, nameTable);
        // The kinds reader counts columns as the table decoder does.
        const OaNestedTableReader tables(reader.bytes, reader.swap);
        NestedToc counted;
        if (offset >= 0 && tables.parseNestedToc(start, end, counted))
            nameKinds.read(reader, start, end, counted, nameTable.size());
        // Only the first name table that is not empty is read, whether or not its reading
        // succeeded.
        return;
    }
}

QString OaDesignDecoder::lookupString(quint64 key) const
{
    return strings.atOrBefore(key);
}

// A name word w names the string whose key is (w - 1) >> 1; 0 names nothing.
QString OaDesignDecoder::nameTableEntry(quint32 row) const
{
    if (row >= quint32(nameTable.size()) || nameTable[row] == 0)
        return QString();
    // Vector instances and their bits are named by bus and bus-bit records,
    // whose entries name no string.
    if (const std::optional<QString> name = nameKinds.nonPlainName(row, nameTable[row], stringList))
        return *name;
    // Two successive words share a key: 7 and 8 both give 3. Word 0 was turned away above, as
    // subtracting 1 would wrap round.
    return lookupString((nameTable[row] - 1) >> 1);
}

QString OaDesignDecoder::lookupLocalNameRef(quint32 ref) const
{
    if (ref == 0 || ref == 0xFFFFFFFFu)
        return QString();
    // The low bit tells the two kinds apart: 7 is the automatic name "I__3", while 6 is row 3 of
    // the name table.
    if (ref & 1)
        return autoInstName(ref >> 1);
    return nameTableEntry(ref >> 1);
}

QString OaDesignDecoder::lookupInternalNameRef(quint32 ref) const
{
    if (ref == 0 || ref == 0xFFFFFFFFu)
        return QString();
    if (ref & 1)
        return autoInstName(ref >> 1);
    // An even reference may be stored in several ways, so the readings are tried in a fixed order
    // and the first that gives a text wins. For 10 they are row 10, row 5, key 10 and key 4, with
    // key 5 left for the end. All four are looked up before the loop starts.
    for (const QString& name : {nameTableEntry(ref), nameTableEntry(ref >> 1),
             lookupString(ref), lookupString((ref - 1) >> 1)})
        if (!name.isEmpty())
            return name;
    return lookupString(ref >> 1);
}

QString OaDesignDecoder::resolveNameRef(quint32 ref) const
{
    if (ref == 0 || ref == 0xFFFFFFFFu)
        return QString();
    // The string key goes first, so an odd reference that matches a string gives that string and
    // not an automatic name.
    const QString direct = lookupString(ref);
    return direct.isEmpty() ? lookupInternalNameRef(ref) : direct;
}

bool OaDesignDecoder::readNameRefColumnRow(const NestedToc& toc, qint64 tableStart, qint64 tableEnd, quint64 member,
    qint64 row, QString& out) const
{
    out.clear();
    const qint64 offset = tocColumnOffset(toc, member);
    if (offset < 0 || row < 0)
        return false;
    // The column's data may begin at one of several distances from its stored offset. Each is
    // tried in this order until one gives a usable name for the row.
    for (qint64 d : {860, 0, 4, 8, 12, 16, 868, 872, 876}) {
        const qint64 k = tableStart + offset + d;
        if (k < tableStart || k + 12 > tableEnd)
            continue;
        const QList<quint32>* list = nullptr;
        // The first reading that yields entries stands for this position; if it is too short for
        // the row, the search moves to the next position, not to the next reading.
        for (ColumnReading how : {ColumnReading::IndexMem, ColumnReading::OaIndex, ColumnReading::OaUInt16})
            if ((list = cachedColumn(how, k, tableEnd)))
                break;
        if (!list || row >= list->size())
            continue;
        const QString name = resolveNameRef((*list)[row]);
        // Any odd number resolves to an automatic name, so accepting one would let a wrong
        // position end the search.
        if (!name.isEmpty() && !isAutomaticName(name)) {
            out = name;
            return true;
        }
    }
    return false;
}

// ---- nested tables -----------------------------------------------------------

bool OaDesignDecoder::parseNestedToc(qint64 tableStart, qint64 tableEnd, NestedToc& out) const
{
    return OaNestedTableReader::findNestedToc(reader, tableStart, tableEnd, NestedTocSearch::designTables(), out);
}

// A member the table lacks falls back to the member of its low byte, then to
// that of its second byte (1031 = 0x407: 7, then 4).
qint64 OaDesignDecoder::tocColumnOffset(const NestedToc& toc, quint64 member)
{
    auto present = [&](quint64 m) { return toc.columnOffsets.value(m, -1); };
    if (const qint64 v = present(member); v >= 0)
        return v;
    if (member < 256)
        return -1;
    // A low byte of 0 is skipped, so 256 goes straight to member 1.
    if ((member & 0xFF) != 0)
        if (const qint64 v = present(member & 0xFF); v >= 0)
            return v;
    // May still be -1, which callers must test for before adding the offset to a table start.
    return present((member >> 8) & 0xFF);
}

quint64 OaDesignDecoder::tocColumnSize(const NestedToc& toc, quint64 member, quint64 defaultSize)
{
    // The size is measured from the column actually found, which may be that of a fallback member.
    const qint64 own = tocColumnOffset(toc, member);
    return own < 0 ? defaultSize : OaNestedTableReader::sizeToNextColumn(toc, own, defaultSize);
}

quint32 OaDesignDecoder::readTableNumUsed(qint64 tableStart, const NestedToc& toc) const
{
    for (quint64 member : {Member::NumUsed, Member::NumUsedAlt}) {
        const qint64 offset = tocColumnOffset(toc, member);
        if (offset < 0 || !reader.has(tableStart + offset, 4))
            continue;
        const quint32 v = reader.peekLeU4(tableStart + offset);
        // A stored count of 0, or one above the row limit for this buffer, is passed over; when
        // neither member gives a usable count, the member count of the table of contents stands
        // in.
        if (v >= 1 && v <= maxTableRows(reader.size()))
            return v;
    }
    return toc.memberCount;
}

bool OaDesignDecoder::readOaIndexTbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    out.clear();
    if (start < 0 || end < start + 16)
        return false;
    // Differs from readOaUInt16Tbl in two ways: distance 0 is among the candidates, and entries
    // come out as references instead of as stored.
    return readMarkedIndexTable(reader, start, end, {8, 4, 0, 12, 16, 20, 24, 28, 32}, IndexEntries::AsReferences,
        out);
}

bool OaDesignDecoder::readOaUInt16Tbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    out.clear();
    if (start < 0 || end < start + 16)
        return false;
    return readMarkedIndexTable(reader, start, end, {8, 4, 12, 16, 20, 24, 28, 32}, IndexEntries::AsStored, out);
}

bool OaDesignDecoder::readIndexMemTbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    return readIndexMemTable(reader, start, end, out);
}

bool OaDesignDecoder::readU1MemTbl(qint64 start, qint64 end, QList<quint32>& out) const
{
    if (!readIndexMemTbl(start, end, out))
        return false;
    // Keeps the low byte of each entry: 0x1234 becomes 0x34.
    for (quint32& v : out)
        v &= 0xFF;
    return true;
}

bool OaDesignDecoder::readIndexMemTblValue(qint64 start, qint64 end, qint64 index, quint32& out) const
{
    out = 0;
    const QList<quint32>* list = index < 0 ? nullptr : cachedColumn(ColumnReading::IndexMem, start, end);
    if (!list)
        return false;
    if (index < list->size())
        out = (*list)[index];
    else if (index >= 1 && index - 1 < list->size())
        out = (*list)[index - 1];
    else
        return false;
    return true;
}

const QList<quint32>* OaDesignDecoder::cachedColumn(ColumnReading how, qint64 start, qint64 end) const
{
    const ColumnKey key{how, start, end};
    auto it = columnCache.constFind(key);
    // A reading that found nothing is stored too, as an empty list, so it is not repeated for each
    // row.
    if (it == columnCache.cend()) {
        QList<quint32> list;
        switch (how) {
        case ColumnReading::OaIndex: readOaIndexTbl(start, end, list); break;
        case ColumnReading::OaUInt16: readOaUInt16Tbl(start, end, list); break;
        case ColumnReading::IndexMem: readIndexMemTbl(start, end, list); break;
        }
        it = columnCache.insert(key, list);
    }
    // Null stands for a column without entries. The pointer leads into the cache, where a later
    // insertion may move the lists, so callers should take their value before asking for another
    // column.
    return it->isEmpty() ? nullptr : &*it;
}

} // namespace oa
