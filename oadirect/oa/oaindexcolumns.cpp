#include "oaindexcolumns.h"

namespace oa {

namespace {

qint64 entryWidth(quint32 code)
{
    return code == 3 ? 4 : qint64(code);
}

bool hasValue(quint32 code)
{
    return code == 1 || code == 2 || code == 4 || code == 8;
}

// Reads `count` entries of width code `code` from `at`; false when they do not
// all lie inside the buffer (a read past the end abandons the header).
bool readEntries(const ByteReader& reader, qint64 at, qint64 count, quint32 code, quint32 noValue,
    IndexEntries mode, QList<quint32>& out)
{
    const qint64 width = entryWidth(code);
    if (count > (reader.size() - at) / width)
        return false;
    QList<quint32> list;
    list.reserve(count);
    for (qint64 i = 0; i < count; ++i) {
        const quint32 v = hasValue(code) ? indexEntryAt(reader, at + i * width, width) : noValue;
        switch (mode) {
        case IndexEntries::AsStored: list.append(v); break;
        case IndexEntries::AsReferences: list.append(v - 1); break;
        case IndexEntries::AsClampedReferences: list.append(v == 0 ? 0 : v - 1); break;
        }
    }
    out = std::move(list);
    return true;
}

} // namespace

quint32 indexEntryAt(const ByteReader& reader, qint64 at, qint64 width)
{
    switch (width) {
    case 1: return reader.peekU1(at);
    case 2: return reader.peekLeU2(at);
    default: return reader.peekLeU4(at); // 4, and the low word of 8
    }
}

bool readMarkedIndexTable(const ByteReader& reader, qint64 start, qint64 end,
    std::initializer_list<int> headerOffsets, IndexEntries mode, QList<quint32>& out)
{
    out.clear();
    if (start < 0)
        return false;
    for (int d : headerOffsets) {
        const qint64 h = start + d;
        if (h > end - 8 || !reader.has(h, 8))
            continue;
        const quint32 marker = reader.peekLeU4(h);
        const quint32 code = reader.peekLeU4(h + 4);
        if (marker < kIndexMarker || code < 1 || code > 8)
            continue;
        const qint64 count = (end - (h + 8)) / entryWidth(code);
        if (count < 1 || count > kMaxIndexEntries)
            continue;
        if (readEntries(reader, h + 8, count, code, 0, mode, out))
            return true;
    }
    return false;
}

bool readIndexMemTable(const ByteReader& reader, qint64 start, qint64 end, QList<quint32>& out)
{
    out.clear();
    if (start < 0 || end < start + 12 || !reader.has(start, 12))
        return false;
    for (int d : {0, 4, 8, 12}) {
        const qint64 h = start + d;
        const qint64 data = h + 8;
        if (data > end || !reader.has(h, 8))
            continue;
        const quint32 code = reader.peekLeU4(h + 4);
        if (code < 1 || code > 8)
            continue;
        // Deeper in the column the header may lack its marker.
        if (d <= 4 && reader.peekLeU4(h) < kIndexMarker)
            continue;
        const qint64 count = (end - data) / entryWidth(code);
        if (count == 0)
            continue;
        if (readEntries(reader, data, count, code, 0xFFFFFFFFu, IndexEntries::AsStored, out))
            return true;
    }
    return false;
}

} // namespace oa
