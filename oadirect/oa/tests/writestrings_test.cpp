// The string table and the header body.

#include "oawritestrings.h"
#include "oawritetemplates.h"
#include "writetestutil.h"

#include <gtest/gtest.h>

using namespace writetest;

namespace {

struct Table {
    QByteArray bytes;
    QList<quint64> offsets;
    quint32 allocated() const { return u32At(bytes, 0); }
    quint32 used() const { return u32At(bytes, 4); }
    // The pool starts after the page table and page bytes, on a multiple of 4:
    // an entry per page the allocation reaches into, two for a whole page.
    qint64 poolAt() const
    {
        const qint64 pages = allocated() / 0x20000 + 1;
        return (12 + 5 * pages + 3) / 4 * 4;
    }
    QByteArray pool() const { return bytes.mid(poolAt(), used()); }
};

Table stringTable(const QList<QString>& strings)
{
    oa::ByteWriter w;
    Table t;
    t.offsets = oa::writeStringTable(w, QList<QStringView>(strings.begin(), strings.end()));
    t.bytes = w.take();
    return t;
}

TEST(WriteStrings, SmallTables)
{
    const struct {
        const char* name;
        QList<QString> strings;
        quint32 used;
        quint32 allocated;
        QList<quint64> offsets;
    } cases[] = {
        {"one three-letter text", {"abc"}, 4, 64, {0}},
        {"equal texts share one offset", {"top", "net", "top"}, 8, 64, {0, 4, 0}},
        {"empty text", {"", "x"}, 3, 64, {0, 1}},
        {"64 bytes stay at 64", {QString(63, 'a')}, 64, 64, {0}},
        {"65 bytes take the next power of two", {QString(64, 'a')}, 65, 128, {0}},
        {"4097 bytes", {QString(4096, 'a')}, 4097, 8192, {0}},
        {"far below a power of two", {QString(70000, 'a')}, 70001, 131072, {0}},
        {"beyond a page: 4 KiB blocks", {QString(294167, 'a')}, 294168, 294912, {0}},
        {"UTF-8 bytes", {QStringLiteral("µm"), "x"}, 4 + 2, 64, {0, 4}},
        {"ASCII on both sides of UTF-8 in a text", {QStringLiteral("aµb"), "x", QStringLiteral("aµb")}, 5 + 2, 64,
            {0, 5, 0}},
        {"a character beyond 16 bits", {QString::fromUtf8("x\xF0\x9F\x98\x80"), "x"}, 6 + 2, 64, {0, 6}},
        {"ASCII of whole four-character steps", {"abcdefgh", "abcdefg", "abcdefgh"}, 9 + 8, 64, {0, 9, 0}},
        {"ASCII ending in a step over characters taken before", {"abcdefghi", "bcdefghi", "abcdefghi"}, 10 + 9,
            64, {0, 10, 0}},
        {"UTF-8 within the last step only", {QStringLiteral("abcdeµ"), "abcde", QStringLiteral("abcdeµ")}, 8 + 6,
            64, {0, 8, 0}},
        {"UTF-8 within the second four characters", {QStringLiteral("abcdeµfg"), "abcde", QStringLiteral("abcdeµfg")},
            10 + 6, 64, {0, 10, 0}},
        {"ASCII of whole eight-character steps", {"abcdefghijklmnop", "abcdefghijklmno", "abcdefghijklmnop"},
            17 + 16, 64, {0, 17, 0}},
        {"UTF-8 within the first eight characters", {QStringLiteral("aµcdefghij"), "x", QStringLiteral("aµcdefghij")},
            12 + 2, 64, {0, 12, 0}},
        {"UTF-8 within the last of eight-character steps",
            {QStringLiteral("abcdefghijµ"), "abcdefghij", QStringLiteral("abcdefghijµ")}, 13 + 11, 64, {0, 13, 0}},
    };
    for (const auto& c : cases) {
        const Table t = stringTable(c.strings);
        EXPECT_EQ(t.used(), c.used) << c.name;
        EXPECT_EQ(t.allocated(), c.allocated) << c.name;
        EXPECT_EQ(t.offsets, c.offsets) << c.name;
        EXPECT_EQ(u32At(t.bytes, 8), 0u) << c.name;
        EXPECT_EQ(t.bytes.size() % 8, 0) << c.name;
        for (qsizetype i = 0; i < c.strings.size(); ++i)
            EXPECT_EQ(QString::fromUtf8(t.pool().constData() + c.offsets[i]), c.strings[i]) << c.name;
    }
    // One page: a page word 0 and a page byte 0 before the pool.
    const Table abc = stringTable({"abc"});
    EXPECT_EQ(spaced(abc.bytes), spaced(hex("40000000 04000000 00000000 00000000 00 000000 61626300")));
    // A whole page: two page words and two page bytes.
    const Table page = stringTable({QString(70000, 'a')});
    EXPECT_EQ(page.poolAt(), 24);
    EXPECT_EQ(page.bytes.mid(12, 12), QByteArray(12, '\0'));
}

TEST(WriteStrings, TextsDoNotCrossPages)
{
    // 0x1FFF0 bytes fill most of the first page; the next 20-byte text would
    // cross its end, so 16 zero bytes close the page and the text starts page 2.
    const QString big(0x1FFEF, 'a');
    const QString next(19, 'b');
    const Table t = stringTable({big, next, "c"});
    EXPECT_EQ(t.offsets, (QList<quint64>{0, 0x20000, 0x20014}));
    EXPECT_EQ(t.used(), 0x20016u);
    EXPECT_EQ(t.allocated(), 0x21000u);
    EXPECT_EQ(u32At(t.bytes, 12), 16u); // the first page was cut 16 bytes short
    EXPECT_EQ(u32At(t.bytes, 16), 0u);
    EXPECT_EQ(t.pool().mid(0x1FFF0, 16), QByteArray(16, '\0'));
    // Texts met again on either side of the cut keep their first offsets
    // and take no room: the pool is the same.
    const Table repeated = stringTable({big, next, big, "c", next, "c"});
    EXPECT_EQ(repeated.offsets, (QList<quint64>{0, 0x20000, 0, 0x20014, 0x20000, 0x20014}));
    EXPECT_EQ(repeated.bytes, t.bytes);

    // A text that starts a page is placed there whatever its length.
    const Table huge = stringTable({QString(0x30000, 'z'), "y"});
    EXPECT_EQ(huge.offsets, (QList<quint64>{0, 0x30001}));
    EXPECT_EQ(u32At(huge.bytes, 12), 0u);
}

TEST(WriteStrings, HeaderBody)
{
    const QByteArray body = oa::buildHeaderBody(1762420002);
    ASSERT_EQ(body.size(), 1416);
    EXPECT_EQ(u32At(body, 0), 0u);
    EXPECT_EQ(body.mid(6, 17), QByteArray("2.2-p001 or above"));
    EXPECT_EQ(u32At(body, 32), 0x00060006u);
    EXPECT_EQ(u32At(body, 36), 607u);
    EXPECT_EQ(QByteArray(body.constData() + 40), QByteArray("22.60.021"));
    EXPECT_EQ(QByteArray(body.constData() + 56), QByteArray("22.62.024"));
    EXPECT_EQ(QByteArray(body.constData() + 72), QByteArray("linux_ubuntu2604_64 gcc_15.2.0"));
    EXPECT_EQ(u32At(body, 104), 0x400u);
    EXPECT_EQ(u32At(body, 108), 1762420002u);
    EXPECT_EQ(u32At(body, 112), 0u);
    EXPECT_EQ(u64At(body, 116), 1762420002u);
    EXPECT_EQ(u64At(body, 124), 1762420002u);
    // DataTblMap: 73 ids (12..22, 24, 257..317), their slots, then the map words.
    EXPECT_EQ(u32At(body, 132), 73u);
    EXPECT_EQ(u32At(body, 136), 97u);
    EXPECT_EQ(u64At(body, 140), 12u);
    EXPECT_EQ(u64At(body, 140 + 8 * 11), 24u);
    EXPECT_EQ(u64At(body, 140 + 8 * 12), 257u);
    EXPECT_EQ(u64At(body, 140 + 8 * 72), 317u);
    EXPECT_EQ(u32At(body, 724 + 4 * 72), 72u);
    EXPECT_EQ(u32At(body, 1016 + 4 * 16), 36u);
    EXPECT_EQ(u32At(body, 1016 + 4 * 48), 73u);
    EXPECT_EQ(u32At(body, 1016 + 4 * 71), 0xFFFFFFFFu);
    // DataTblMapDM4FixedTbls and the in-header table.
    EXPECT_EQ(u32At(body, 1304), 0u);
    EXPECT_EQ(u64At(body, 1308), 8u);
    EXPECT_EQ(u64At(body, 1308 + 64), 322u);
    EXPECT_EQ(u32At(body, 1380), 73u);
    EXPECT_EQ(u32At(body, 1408), 80u);
    EXPECT_EQ(u32At(body, 1412), 0xFFFFFFFFu);

    // Only the three time fields depend on the clock.
    QByteArray a = oa::buildHeaderBody(1);
    QByteArray b = oa::buildHeaderBody(2);
    EXPECT_EQ(oa::buildHeaderBody(1), a);
    for (int at : {108, 116, 124}) {
        a[at] = 0;
        b[at] = 0;
    }
    EXPECT_EQ(a, b);
}

} // namespace
