// The string table: names stored once and referred to by byte offset.

#include "oadatabaseprivate.h"

namespace oa {

namespace {

constexpr quint64 kStringBlockBytes = 131072; // the block index has 5 bytes per started block
constexpr quint64 kMaxCapacity = 13107200000000ull;

// The smallest power of two, at least 64, that holds `used` bytes.
quint64 powerOfTwoAbove(quint64 used)
{
    quint64 size = 64;
    while (size < used)
        size *= 2;
    return size;
}

} // namespace

void OaDatabasePrivate::parseStringTable()
{
    const TocEntry* entry = find(DataId::StringTbl);
    if (!entry || entry->empty) {
        entry = find(DataId::PreDM5StringTbl);
        if (!entry || entry->empty)
            return;
    }
    if (compressed && !bodyInflated) {
        stringTableError = QStringLiteral("database is compressed (zFlags=0x%1); body inflation failed or was skipped")
                               .arg(zFlags.value_or(0), 0, 16);
        return;
    }

    const quint64 end = saturatingEnd(entry->offset, entry->size);
    const quint64 fileBytes = quint64(fileData.size());

    // One reading of the table header with counts of `width` bytes; false when
    // the counts do not describe a table that fits.
    auto attempt = [&](int width) {
        strings = StringList();
        reader.pos = toPos(entry->offset);
        auto readCount = [&]() { return width == 4 ? quint64(reader.readU4()) : reader.readU8(); };
        const quint64 capacity = readCount();
        if (capacity == 0) {
            stringTableBytes = 0;
            return true;
        }
        const quint64 used = readCount();
        readCount(); // a third count, not interpreted
        // OpenAccess allocates the next power of two of what is used, which
        // can exceed a small file; any other capacity must fit the file.
        if (used > capacity || capacity > kMaxCapacity || (capacity > fileBytes && capacity > powerOfTwoAbove(used)))
            return false;
        // One entry per block the capacity reaches into, and one more when it
        // ends on a block boundary: real tables of exactly 131072 bytes keep
        // two entries, and their name references only resolve that way.
        const quint64 blocks = capacity / kStringBlockBytes + 1;
        qint64 p = reader.pos + qint64(5 * blocks);
        p = (p + 3) & ~qint64(3);
        if (quint64(p) + used > end || quint64(p) + used > fileBytes)
            return false;
        stringTableBytes = used;
        strings = StringList(fileData, p, qint64(used));
        return true;
    };

    if (attempt(4)) {
        // A table with 64-bit counts also passes the 32-bit reading (a capacity
        // below 2^32 reads as capacity and 0 used, or as 0 in the opposite
        // byte order), but yields no strings. Take the 64-bit reading when it
        // finds strings the 32-bit one did not.
        if (strings.isEmpty()) {
            const quint64 bytes32 = stringTableBytes;
            if (!attempt(8) || strings.isEmpty()) {
                strings = StringList();
                stringTableBytes = bytes32;
            }
        }
        stringsParsed = true;
        return;
    }
    if (attempt(8)) {
        stringsParsed = true;
        return;
    }
    throw OaError(QStringLiteral("string table layout does not match (offset %1, size %2)")
                      .arg(entry->offset)
                      .arg(entry->size));
}

} // namespace oa
