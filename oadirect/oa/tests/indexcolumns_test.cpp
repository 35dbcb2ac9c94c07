// Index tables read in place and copied into a list: both give the same
// entries, for every entry width and every way of handing entries out.

#include "oaindexcolumns.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using oa::IndexEntries;

// A marked index table: the marker, the width code, then `entries` of that
// width (the low words of 8-byte entries; widths without values take room
// only).
QByteArray indexTable(quint32 code, const QList<quint32>& entries)
{
    const qsizetype width = code == 3 ? 4 : code;
    QByteArray bytes(8 + width * entries.size(), '\0');
    qToLittleEndian<quint32>(oa::kIndexMarker, bytes.data());
    qToLittleEndian<quint32>(code, bytes.data() + 4);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        char* at = bytes.data() + 8 + width * i;
        switch (code) {
        case 1: *at = char(entries[i]); break;
        case 2: qToLittleEndian<quint16>(quint16(entries[i]), at); break;
        case 4: qToLittleEndian<quint32>(entries[i], at); break;
        case 8: qToLittleEndian<quint64>(quint64(0xABCD) << 32 | entries[i], at); break;
        default: break;
        }
    }
    return bytes;
}

TEST(IndexColumns, InPlaceAndCopiedEntriesAgree)
{
    const struct {
        quint32 code;
        QList<quint32> stored;
    } tables[] = {
        {1, {0, 1, 200, 9}}, {2, {0, 1, 65535}}, {4, {0, 1, 0xFFFFFFFFu}}, {8, {0, 1, 0x12345678}}, {3, {7, 7}}};
    for (const auto& t : tables) {
        const oa::ByteReader reader(indexTable(t.code, t.stored), false);
        const qint64 end = reader.size();
        for (IndexEntries mode :
            {IndexEntries::AsStored, IndexEntries::AsReferences, IndexEntries::AsClampedReferences}) {
            const std::string what = "code " + std::to_string(t.code) + " mode " + std::to_string(int(mode));
            QList<quint32> expected;
            for (quint32 v : t.stored) {
                const quint32 s = t.code == 3 ? 0 : v; // a width without values reads 0
                const quint32 reference = mode == IndexEntries::AsClampedReferences && s == 0 ? 0 : s - 1;
                expected << (mode == IndexEntries::AsStored ? s : reference);
            }
            QList<quint32> copied;
            oa::IndexColumn column;
            ASSERT_TRUE(oa::readMarkedIndexTable(reader, 0, end, {0}, mode, copied)) << what;
            ASSERT_TRUE(oa::findMarkedIndexTable(reader, 0, end, {0}, mode, column)) << what;
            QList<quint32> inPlace;
            for (qsizetype i = 0; i < column.size(); ++i)
                inPlace << column[i];
            EXPECT_EQ(copied, expected) << what;
            EXPECT_EQ(inPlace, expected) << what;
        }
        // Member tables give all ones for widths without values.
        QList<quint32> copied;
        oa::IndexColumn column;
        ASSERT_TRUE(oa::readIndexMemTable(reader, 0, end, copied)) << t.code;
        ASSERT_TRUE(oa::findIndexMemTable(reader, 0, end, column)) << t.code;
        ASSERT_EQ(column.size(), copied.size()) << t.code;
        for (qsizetype i = 0; i < column.size(); ++i) {
            EXPECT_EQ(column[i], copied[i]) << t.code << ' ' << i;
            EXPECT_EQ(copied[i], t.code == 3 ? 0xFFFFFFFFu : t.stored[i]) << t.code << ' ' << i;
        }
    }
}

TEST(IndexColumns, EveryWidthAndModeReadsUpToTheColumnsLastByte)
{
    // Columns of one to five entries over memory that ends with the last
    // entry, so that a read past it shows under the address sanitizer. The
    // last entry holds the width's largest value, the ones before it 0 and 1
    // in turn; short columns hold too few bytes for a four-byte load.
    const struct {
        quint32 code;
        qsizetype width;
        quint64 max;
        bool hasValue;
    } widths[] = {
        {1, 1, 0xFF, true},
        {2, 2, 0xFFFF, true},
        {4, 4, 0xFFFFFFFFu, true},
        {8, 8, 0xFFFFFFFFFFFFFFFFull, true},
        {0, 0, 0, false},
        {3, 4, 0xFFFFFFFFu, false},
        {5, 5, 0xFFFFFFFFFFull, false},
        {6, 6, 0xFFFFFFFFFFFFull, false},
        {7, 7, 0xFFFFFFFFFFFFFFull, false},
    };
    for (const auto& w : widths) {
        for (qsizetype count = 1; count <= 5; ++count) {
            const quint64 values[] = {0, 1, w.max};
            QList<quint64> stored;
            for (qsizetype i = 0; i < count; ++i)
                stored << values[(count - 1 - i + 2) % 3];
            std::vector<uchar> bytes(size_t(count * w.width));
            for (qsizetype i = 0; i < count; ++i)
                for (qsizetype b = 0; b < w.width; ++b)
                    bytes[size_t(i * w.width + b)] = uchar(stored[i] >> (8 * b));
            for (quint32 noValue : {0u, 0xFFFFFFFFu}) {
                for (IndexEntries mode :
                    {IndexEntries::AsStored, IndexEntries::AsReferences, IndexEntries::AsClampedReferences}) {
                    const std::string what = "code " + std::to_string(w.code) + " count " + std::to_string(count)
                        + " no value " + std::to_string(noValue) + " mode " + std::to_string(int(mode));
                    QList<quint32> expected;
                    for (quint64 v : stored) {
                        const quint32 s = w.hasValue ? quint32(v) : noValue; // 8 bytes: the low word
                        const quint32 reference = mode == IndexEntries::AsClampedReferences && s == 0 ? 0 : s - 1;
                        expected << (mode == IndexEntries::AsStored ? s : reference);
                    }
                    const oa::IndexColumn column(bytes.data(), count, w.code, noValue, mode);
                    QList<quint32> inPlace;
                    for (qsizetype i = 0; i < column.size(); ++i)
                        inPlace << column[i];
                    EXPECT_EQ(inPlace, expected) << what;
                    EXPECT_EQ(column.toList(), expected) << what;
                }
            }
        }
    }
}

TEST(IndexColumns, ATableThatRunsPastTheBufferIsNotFound)
{
    // An end beyond the buffer would give entries the buffer does not hold.
    const oa::ByteReader reader(indexTable(4, {1, 2, 3}), false);
    oa::IndexColumn column;
    EXPECT_FALSE(oa::findMarkedIndexTable(reader, 0, reader.size() + 64, {0}, IndexEntries::AsStored, column));
    EXPECT_TRUE(column.isEmpty());
    EXPECT_FALSE(oa::findIndexMemTable(reader, 0, reader.size() + 64, column));
    EXPECT_TRUE(column.isEmpty());
}

} // namespace
