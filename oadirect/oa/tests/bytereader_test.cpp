/*
 * Feeds small hand-made byte arrays to ByteReader and checks the values it decodes, where it stops
 * and the text of each error. The cases move from plain reads through strings and packed integers
 * to runs of words and packed point arrays, which are built on the packed integers. Where two
 * routes lead to one result, such as the checked and the wide packed read, a test demands that
 * they agree. Expected numbers that depend on byte order assume a little-endian machine, with the
 * swap flag standing for a file of the other order.
 */
#include "bytereader.h"
#include "oastrings.h"

#include <gtest/gtest.h>

using oa::ByteReader;
using oa::OaError;

namespace {

// Turns a throwing call into a string that can be compared. A call that raises nothing gives "<no
// error>", so a test that expects a message also fails when the error does not come. An exception
// of another type passes through and fails the test by itself.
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
    // The position is set directly, as no read leads to -1. A need of 0 bytes must still fail
    // here, so the position has to be checked for itself and not just the sum of position and
    // need.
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
    // Starting at 12, the eight-byte read first aligns to 16 and then ends at 24. Without the
    // alignment it would take bytes 12 to 19 and give 0x2a shifted up by 32 bits.
    ByteReader r(bytes, false, 12);
    EXPECT_EQ(r.readU8(), 0x2au);
    EXPECT_EQ(r.pos, 24);

    ByteReader swapped(bytes, true);
    // The bytes 01 02 form 0x0201 on a little-endian machine and 0x0102 after the swap. The raw
    // peek skips the swap and does not move the position, which stays at 2 from the read before
    // it.
    EXPECT_EQ(swapped.readU2(), 0x0102u);
    EXPECT_EQ(swapped.peekRawU2(0), 0x0201u);
    EXPECT_EQ(swapped.pos, 2);
}

// The position moves by the text with its terminator, rounded up to a multiple of eight and
// counted from the start of the string, not from offset 0. For "ab" at 5 that is three bytes,
// rounded to eight, so the end is 13; aligning the offset itself would give 8 or 16.
TEST(ByteReader, CstringAdvancesByWholeUnitsFromItsStart)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        qint64 start;
        QString text;
        qint64 endPos;
    };
    // Leaves 32 zero bytes behind the text. The case with the terminator in the last byte goes
    // without them: its buffer has 12 bytes, yet the position must become 16, so after a string
    // the position can lie beyond the buffer.
    const QByteArray pad(32, '\0');
    // The explicit lengths count the terminator, which QByteArray would otherwise drop. The
    // literal with the invalid byte is split in two because the compiler would read the letter b
    // as one more hex digit of the escape.
    const Case cases[] = {
        {"three letters", QByteArray("abc", 4) + pad, 0, "abc", 8},
        {"seven letters", QByteArray("abcdefg", 8) + pad, 0, "abcdefg", 8},
        {"eight letters", QByteArray("abcdefgh", 9) + pad, 0, "abcdefgh", 16},
        {"unaligned start", QByteArray("xxxxxab", 8) + pad, 5, "ab", 13},
        {"terminator in the last byte", QByteArray("abcdefghijk", 12), 0, "abcdefghijk", 16},
        {"UTF-8 in the second word", QByteArray("abcdefgh\xC3\xA9", 11) + pad, 0, QString("abcdefgh") + QChar(0xE9),
            16},
        {"invalid UTF-8 replaced", QByteArray("a\xFF" "b", 4) + pad, 0, QString("a") + QChar(0xFFFD) + "b", 8},
        {"a byte outside ASCII after the terminator", QByteArray("ab\0\xFF", 4) + pad, 0, "ab", 8},
    };
    for (const Case& c : cases)
        for (bool inBlocks : {false, true}) {
            ByteReader r(c.bytes, false, c.start);
            oa::TextBlocks blocks;
            // Each case runs with and without a TextBlocks, and both ways must give the same text
            // and end position.
            const QString text = r.cstring(inBlocks ? &blocks : nullptr);
            EXPECT_EQ(text, c.text) << c.name << inBlocks;
            // The unit just behind the text must be zero in both modes, so that the text can be
            // handed on as a null-terminated string.
            EXPECT_EQ(text.utf16()[text.size()], 0) << c.name << inBlocks;
            EXPECT_EQ(r.pos, c.endPos) << c.name << inBlocks;
        }
}

TEST(ByteReader, CstringFailures)
{
    ByteReader atEnd(QByteArray(16, 'a'), false, 16);
    EXPECT_EQ(errorOf([&] { atEnd.cstring(); }), "unterminated string at offset 16");
    // The message names the offset where the string began, 3, and not where the scan gave up. The
    // failed read still leaves the position at the end of the buffer.
    ByteReader unterminated(QByteArray(16, 'a'), false, 3);
    EXPECT_EQ(errorOf([&] { unterminated.cstring(); }), "unterminated string at offset 3");
    EXPECT_EQ(unterminated.pos, 16);
}

TEST(ByteReader, PeeksAreBoundsChecked)
{
    // Peeks take their own offset, so they work on a const reader. Four bytes at 12 end exactly at
    // 16 and pass; four at 13 or eight at 9 would end at 17, and a negative offset is refused as
    // well.
    const ByteReader r(QByteArray(16, '\0'), false);
    EXPECT_NO_THROW(r.peekRawU4(12));
    EXPECT_EQ(errorOf([&] { r.peekRawU4(13); }), "peek past end of file");
    EXPECT_EQ(errorOf([&] { r.peekRawU2(-1); }), "peek past end of file");
    EXPECT_EQ(errorOf([&] { r.peekRawF8(9); }), "peek past end of file");
}

TEST(ByteReader, PackedIntegers)
{
    // The top three bits of the first byte are the low bits of the value, 0x10 is the sign, bits 1
    // to 3 count the further bytes and 0x01 multiplies by 100. Further bytes follow little-endian
    // from value bit 3: 12ff has the sign and one further byte, so 0xff << 3 = 2040 becomes -2040.
    // The result wraps at 32 bits: 09ffffffff gives 0xfffffff8, which is -8, and times 100 that is
    // -800.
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
        // The byte 20 behind the value decodes to 1, so the one point must be the value and 1. A
        // wrong length would make the second coordinate start at the wrong byte.
        EXPECT_EQ(roomy.packedPointArray(0, 1, false, false), (QList<std::pair<int, int>>{{c.value, 1}}))
            << c.bytes.toHex().constData();
    }
    // 04 announces two further bytes that are not there, which is "truncated". A start at the end
    // of the buffer has no first byte to look at and is "out of range" instead.
    const ByteReader truncated(QByteArray::fromHex("04"), false);
    qint64 length = 0;
    EXPECT_EQ(errorOf([&] { truncated.packedInt4(0, length); }), "packedInt4 truncated at 0");
    EXPECT_EQ(errorOf([&] { truncated.packedInt4(1, length); }), "packedInt4 out of range at 1");
}

// Further bytes for every length, chosen at the byte boundaries: all clear,
// all set, one bit at either end of each byte.
const char* const kFurtherBytes[] = {
    "00000000000000",
    "ffffffffffffff",
    "01010101010101",
    "80808080808080",
    "7f00ff0180fe02",
    "00000080000000",
    "00000001ffffff",
};

TEST(ByteReader, WidePackedReadMatchesTheCheckedOne)
{
    // Every length, sign, scale and top bits of the first byte; the bytes
    // after the value are set so that one leaking into it shows.
    for (const char* further : kFurtherBytes) {
        for (int first = 0; first < 256; ++first) {
            // The length follows from bits 1 to 3 of the first byte plus one: 0x0e has seven
            // further bytes and so length 8. Running through all 256 first bytes therefore covers
            // lengths 1 to 8.
            const int length = ((first >> 1) & 7) + 1;
            const QByteArray value = QByteArray(1, char(first)) + QByteArray::fromHex(further).left(length - 1);
            const QByteArray label = value.toHex();
            // This buffer ends with the value, so the checked read gets no spare byte. The padded
            // one adds kMaxPackedIntBytes behind the value, which leaves room for a load wider
            // than the value itself.
            const ByteReader exact(value, false);
            qint64 checkedLength = 0;
            const qint32 checked = exact.packedInt4(0, checkedLength);
            const ByteReader padded(value + QByteArray(ByteReader::kMaxPackedIntBytes, char(0xa5)), false);
            qint64 wideLength = 0;
            EXPECT_EQ(padded.packedInt4Wide(0, wideLength), checked) << label.constData();
            EXPECT_EQ(wideLength, checkedLength) << label.constData();
            EXPECT_EQ(checkedLength, length) << label.constData();
        }
    }
}

TEST(ByteReader, PackedPointArraysReadUpToTheBufferEnd)
{
    // Values of every length end exactly at the buffer's end, so that the
    // last ones are read in the last few bytes, where whole-word loads stop;
    // the points must be the values read one by one, and the buffer one byte
    // shorter must fail at the last value.
    struct Case {
        const char* name;
        int lengths[8];
        // Cutting one byte off a last value longer than one byte leaves its first byte, so the
        // read is "truncated". A last value of one byte vanishes whole and its start lies at the
        // new end, so the read is "out of range".
        const char* cutError;
    };
    const Case cases[] = {
        {"longest last", {1, 2, 3, 4, 5, 6, 7, 8}, "packedInt4 truncated at %1"},
        {"shortest last", {8, 7, 6, 5, 4, 3, 2, 1}, "packedInt4 out of range at %1"},
        {"mixed", {3, 8, 1, 5, 7, 2, 6, 4}, "packedInt4 truncated at %1"},
    };
    using Points = QList<std::pair<int, int>>;
    for (const Case& c : cases) {
        QByteArray values;
        for (int length : c.lengths) {
            // Each first byte has 5 in its value bits (0xa0) and its length in bits 1 to 3. The
            // sign is set when the bytes so far are a multiple of three, which mixes positive and
            // negative steps.
            const int sign = values.size() % 3 == 0 ? 0x10 : 0;
            values += QByteArray(1, char(0xa0 | sign | ((length - 1) << 1)))
                + QByteArray::fromHex("81ff7f0180c3a5").left(length - 1);
        }
        const ByteReader r(values, false);
        const int count = 4;
        Points expected;
        qint64 at = 0;
        qint64 lastStart = 0;
        for (int i = 0; i < count; ++i) {
            qint64 length = 0;
            // The sums are kept unsigned because steps this large can pass the 32-bit range:
            // unsigned addition wraps, while signed overflow would be undefined. The first pair is
            // the absolute start, and each later pair is added to the point before it.
            const quint32 dx = quint32(r.packedInt4(at, length));
            at += length;
            lastStart = at;
            const quint32 dy = quint32(r.packedInt4(at, length));
            at += length;
            const quint32 x = i == 0 ? dx : quint32(expected.last().first) + dx;
            const quint32 y = i == 0 ? dy : quint32(expected.last().second) + dy;
            expected.append({int(x), int(y)});
        }
        // The values read one by one must use up the buffer exactly. Otherwise the cut below would
        // not hit the last value and lastStart would be the wrong offset for its message.
        ASSERT_EQ(at, r.size()) << c.name;
        EXPECT_EQ(r.packedPointArray(0, count, false, false), expected) << c.name;
        const ByteReader cut(values.left(values.size() - 1), false);
        EXPECT_EQ(errorOf([&] { cut.packedPointArray(0, count, false, false); }),
            QString::fromLatin1(c.cutError).arg(lastStart))
            << c.name;
        EXPECT_EQ(errorOf([&] { r.packedPointArray(0, count + 1, false, false); }),
            QStringLiteral("packedInt4 out of range at %1").arg(r.size()))
            << c.name;
    }
}

TEST(ByteReader, WordRunsAreBoundsCheckedOnceAndSwapped)
{
    struct Case {
        const char* name;
        bool swap;
        qint64 at;
        bool read;
        quint32 first;
        quint32 last;
    };
    const QByteArray bytes = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    const Case cases[] = {
        {"file order as machine order", false, 0, true, 0x04030201u, 0x100f0e0du},
        {"swapped", true, 0, true, 0x01020304u, 0x0d0e0f10u},
        {"one past the end", false, 1, false, 0, 0},
        {"before the start", false, -1, false, 0, 0},
    };
    for (const Case& c : cases) {
        const ByteReader r(bytes, c.swap);
        // The outer words hold a marker that a failed call must leave in place. Four words need 16
        // bytes, so offset 0 just fits and offset 1 does not; the failure is told by the return
        // value and not by an error.
        quint32 words[4] = {0xdeadbeefu, 0, 0, 0xdeadbeefu};
        EXPECT_EQ(r.tryPeekWords(c.at, words), c.read) << c.name;
        EXPECT_EQ(words[0], c.read ? c.first : 0xdeadbeefu) << c.name;
        EXPECT_EQ(words[3], c.read ? c.last : 0xdeadbeefu) << c.name;
    }
}

// A run of 64-bit values is checked whole: a count that would reach past the
// end, or whose byte length would overflow, reads nothing.
TEST(ByteReader, ValueRunsAreBoundsCheckedWholeAndSwapped)
{
    struct Case {
        const char* name;
        bool swap;
        qint64 at;
        qint64 count;
        bool read;
        quint64 last;
    };
    const QByteArray bytes = QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10");
    // An empty run may start at the very end. The largest count divided by 4 is 2^61 - 1, and
    // times eight bytes that is 2^64 - 8, which would wrap to -8 and slip past a check that only
    // compares the end of the run.
    const Case cases[] = {
        {"file order as machine order", false, 0, 2, true, 0x100f0e0d0c0b0a09ull},
        {"swapped", true, 0, 2, true, 0x090a0b0c0d0e0f10ull},
        {"none at the end", false, 16, 0, true, 0},
        {"one byte past the end", false, 1, 2, false, 0},
        {"before the start", false, -8, 1, false, 0},
        {"count negative", false, 0, -1, false, 0},
        {"count whose bytes overflow", false, 0, std::numeric_limits<qint64>::max() / 4, false, 0},
    };
    for (const Case& c : cases) {
        const ByteReader r(bytes, c.swap);
        quint64 values[2] = {0, 0};
        const QString error = errorOf([&] { r.peekU8s(c.at, c.count, values); });
        EXPECT_EQ(error, c.read ? QStringLiteral("<no error>") : QStringLiteral("peek past end of file")) << c.name;
        EXPECT_EQ(values[1], c.last) << c.name;
    }
}

TEST(ByteReader, PackedPointArrays)
{
    // x = 1, y = 2, then two one-byte steps of 3 and 4.
    const ByteReader r(QByteArray::fromHex("2040") + QByteArray::fromHex("6080"), false);
    using Points = QList<std::pair<int, int>>;
    // The bytes decode to 1, 2, 3 and 4. With the first flag set, each value after the start moves
    // one axis in turn, x first or, with the second flag, y first. With it clear, the two values
    // form one diagonal step from (1, 2) to (4, 6).
    EXPECT_EQ(r.packedPointArray(0, 3, true, false), (Points{{1, 2}, {4, 2}, {4, 6}}));
    EXPECT_EQ(r.packedPointArray(0, 3, true, true), (Points{{1, 2}, {1, 5}, {5, 5}}));
    EXPECT_EQ(r.packedPointArray(0, 2, false, false), (Points{{1, 2}, {4, 6}}));
    EXPECT_TRUE(r.packedPointArray(0, 0, false, false).isEmpty());
    // Four points with one-axis steps need five values: two for the start and three steps. The
    // fifth would start at 4, where the buffer ends.
    EXPECT_EQ(errorOf([&] { r.packedPointArray(0, 4, true, false); }), "packedInt4 out of range at 4");
}

TEST(ByteReader, PointVisitsStopWithoutAnErrorAtTheEnd)
{
    // x = 1, y = 2, a step of 3, then a value that says it has two bytes and
    // has one: a visit stops at the value that does not fit, and at a start
    // outside the buffer, instead of raising an error.
    const ByteReader r(QByteArray::fromHex("2040") + QByteArray::fromHex("60") + QByteArray::fromHex("82"), false);
    struct Case {
        const char* name;
        qint64 at;
        int count;
        bool complete;
        qint64 stoppedAt;
        int visited;
    } const cases[] = {
        {"all inside", 0, 2, true, 3, 2},
        {"the third value is cut off", 0, 3, false, 3, 2},
        {"the first value lies past the end", 4, 2, false, 4, 0},
        {"the first value lies before the start", -1, 2, false, -1, 0},
        {"no points", 9, 0, true, 9, 0},
    };
    for (const Case& c : cases) {
        // The visit moves this offset past each value it reads, so it ends on the first value that
        // did not fit. In the cut-off case that is 3, after the two points already visited. With a
        // count of 0 nothing is read, and even offset 9 of a four-byte buffer counts as complete.
        qint64 at = c.at;
        int visited = 0;
        bool complete = false;
        EXPECT_NO_THROW(complete = r.visitPackedPoints(at, c.count, true, false, [&](int, int) {
            ++visited;
            return true;
        })) << c.name;
        EXPECT_EQ(complete, c.complete) << c.name;
        EXPECT_EQ(at, c.stoppedAt) << c.name;
        EXPECT_EQ(visited, c.visited) << c.name;
    }
}

} // namespace
