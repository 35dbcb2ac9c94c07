#include "bytereader.h"

#include <gtest/gtest.h>

using oa::ByteReader;
using oa::OaError;

namespace {

QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const OaError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

TEST(ByteReader, EnsureChecksPositionAndLength)
{
    ByteReader r(QByteArray(16, '\0'), false, 16);
    EXPECT_NO_THROW(r.ensure(0));
    EXPECT_EQ(errorOf([&] { r.ensure(1); }), "read past end of file (need 1 at 16 of 16)");
    r.pos = -1;
    EXPECT_EQ(errorOf([&] { r.ensure(0); }), "read past end of file (need 0 at -1 of 16)");
    // A huge need cannot wrap the position check.
    r.pos = 8;
    EXPECT_EQ(errorOf([&] { r.ensure(std::numeric_limits<qint64>::max()); }),
        QStringLiteral("read past end of file (need %1 at 8 of 16)").arg(std::numeric_limits<qint64>::max()));
}

TEST(ByteReader, SequentialReadsAlignAndSwap)
{
    QByteArray bytes(32, '\0');
    bytes[0] = 0x01;
    bytes[1] = 0x02;
    bytes[16] = 0x2a;
    ByteReader r(bytes, false, 12);
    EXPECT_EQ(r.readU8(), 0x2au);
    EXPECT_EQ(r.pos, 24);

    ByteReader swapped(bytes, true);
    EXPECT_EQ(swapped.readU2(), 0x0102u);
    EXPECT_EQ(swapped.peekRawU2(0), 0x0201u);
    EXPECT_EQ(swapped.pos, 2);
}

TEST(ByteReader, CstringAdvancesByWholeUnitsFromItsStart)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 start;
        QString text;
        qint64 endPos;
    };
    const QByteArray pad(32, '\0');
    const Case cases[] = {
        {"three letters", QByteArray("abc", 4) + pad, 0, "abc", 8},
        {"seven letters", QByteArray("abcdefg", 8) + pad, 0, "abcdefg", 8},
        {"eight letters", QByteArray("abcdefgh", 9) + pad, 0, "abcdefgh", 16},
        {"unaligned start", QByteArray("xxxxxab", 8) + pad, 5, "ab", 13},
    };
    for (const Case& c : cases) {
        ByteReader r(c.bytes, false, c.start);
        EXPECT_EQ(r.cstring(), c.text) << c.name;
        EXPECT_EQ(r.pos, c.endPos) << c.name;
    }
}

TEST(ByteReader, CstringFailures)
{
    ByteReader atEnd(QByteArray(16, 'a'), false, 16);
    EXPECT_EQ(errorOf([&] { atEnd.cstring(); }), "unterminated string at offset 16");
    ByteReader unterminated(QByteArray(16, 'a'), false, 3);
    EXPECT_EQ(errorOf([&] { unterminated.cstring(); }), "unterminated string at offset 3");
    EXPECT_EQ(unterminated.pos, 16);
}

TEST(ByteReader, PeeksAreBoundsChecked)
{
    const ByteReader r(QByteArray(16, '\0'), false);
    EXPECT_NO_THROW(r.peekRawU4(12));
    EXPECT_EQ(errorOf([&] { r.peekRawU4(13); }), "peek past end of file");
    EXPECT_EQ(errorOf([&] { r.peekRawU2(-1); }), "peek past end of file");
    EXPECT_EQ(errorOf([&] { r.peekRawF8(9); }), "peek past end of file");
}

TEST(ByteReader, PackedIntegers)
{
    struct Case {
        QByteArray bytes;
        qint32 value;
        qint64 length;
    };
    const Case cases[] = {
        {QByteArray::fromHex("20"), 1, 1},
        {QByteArray::fromHex("30"), -1, 1},
        {QByteArray::fromHex("21"), 100, 1},
        {QByteArray::fromHex("31"), -100, 1},
        {QByteArray::fromHex("e0"), 7, 1},
        {QByteArray::fromHex("f0"), -7, 1},
        {QByteArray::fromHex("00"), 0, 1},
        {QByteArray::fromHex("0201"), 8, 2},
        {QByteArray::fromHex("040001"), 2048, 3},
        {QByteArray::fromHex("12ff"), -2040, 2},
        {QByteArray::fromHex("09ffffffff"), -800, 5},
        // Bytes after the fourth further one are counted but carry nothing.
        {QByteArray::fromHex("0a0102030499"), 538447880, 6},
        {QByteArray::fromHex("0effffffffaabbcc"), -8, 8},
        {QByteArray::fromHex("1e0000000100ffee"), -134217728, 8},
    };
    for (const Case& c : cases) {
        const ByteReader r(c.bytes, false);
        qint64 length = 0;
        EXPECT_EQ(r.packedInt4(0, length), c.value) << c.bytes.toHex().constData();
        EXPECT_EQ(length, c.length) << c.bytes.toHex().constData();
        // Point arrays read values with room behind them as whole words; the
        // same value must come out, and the next one start after it.
        const ByteReader roomy(c.bytes + QByteArray::fromHex("20") + QByteArray(16, '\0'), false);
        EXPECT_EQ(roomy.packedPointArray(0, 1, false, false), (QList<std::pair<int, int>>{{c.value, 1}}))
            << c.bytes.toHex().constData();
    }
    const ByteReader truncated(QByteArray::fromHex("04"), false);
    qint64 length = 0;
    EXPECT_EQ(errorOf([&] { truncated.packedInt4(0, length); }), "packedInt4 truncated at 0");
    EXPECT_EQ(errorOf([&] { truncated.packedInt4(1, length); }), "packedInt4 out of range at 1");
}

TEST(ByteReader, PackedPointArrays)
{
    // x = 1, y = 2, then two one-byte steps of 3 and 4.
    const ByteReader r(QByteArray::fromHex("2040") + QByteArray::fromHex("6080"), false);
    using Points = QList<std::pair<int, int>>;
    EXPECT_EQ(r.packedPointArray(0, 3, true, false), (Points{{1, 2}, {4, 2}, {4, 6}}));
    EXPECT_EQ(r.packedPointArray(0, 3, true, true), (Points{{1, 2}, {1, 5}, {5, 5}}));
    EXPECT_EQ(r.packedPointArray(0, 2, false, false), (Points{{1, 2}, {4, 6}}));
    EXPECT_TRUE(r.packedPointArray(0, 0, false, false).isEmpty());
    EXPECT_EQ(errorOf([&] { r.packedPointArray(0, 4, true, false); }), "packedInt4 out of range at 4");
}

} // namespace
