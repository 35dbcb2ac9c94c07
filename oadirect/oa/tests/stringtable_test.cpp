#include "oadatabase.h"
#include "oadatabaseprivate.h"
#include "oastringcache.h"
#include "testimages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>

using namespace oatest;

namespace {

using Strings = oa::StringList;

oa::OaDatabase* loaded(oa::OaDatabase& db, const OaImageBuilder& b)
{
    EXPECT_TRUE(db.loadData(b.build()));
    return &db;
}

TEST(StringTable, SplitsTextsByOffset)
{
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        b.addStrings({QStringLiteral("bus_0"), QStringLiteral("bus_1")});
        oa::OaDatabase db;
        loaded(db, b);
        EXPECT_TRUE(db.stringsParsed());
        EXPECT_EQ(db.strings(), (Strings{{0, "bus_0"}, {6, "bus_1"}}));
        EXPECT_EQ(db.state().stringTableBytes, 12u);
        EXPECT_EQ(oa::lookupString(db.strings(), 6), "bus_1");
        EXPECT_EQ(oa::lookupString(db.strings(), 5), "");
    }
}

TEST(StringTable, RunsOfZerosGiveNoEntries)
{
    OaImageBuilder b;
    // A = 16, B = 13: "ab", two zeros, "cd", zero, "ef" without terminator at the end.
    QByteArray data("ab\0\0cd\0ef", 9);
    b.addSection(43, b.u4(16) + b.u4(quint32(data.size())) + b.u4(0) + QByteArray(5, '\0') + QByteArray(3, '\0') + data);
    oa::OaDatabase db;
    loaded(db, b);
    EXPECT_EQ(db.strings(), (Strings{{0, "ab"}, {4, "cd"}, {7, "ef"}}));
}

TEST(StringTable, BlockIndexOfAWholeBlock)
{
    // A capacity of exactly one block keeps two block entries (10 bytes): the
    // data starts at 12 + 10, rounded up to 24. Name references of real
    // files with such tables only resolve this way.
    OaImageBuilder b;
    const QByteArray data("top\0", 4);
    b.addSection(43, b.u4(131072) + b.u4(quint32(data.size())) + b.u4(0) + QByteArray(12, 'x') + data);
    b.addSection(1000, QByteArray(131072, '\0')); // the file holds the capacity
    oa::OaDatabase db;
    loaded(db, b);
    EXPECT_EQ(db.strings(), (Strings{{0, "top"}}));
}

TEST(StringTable, CapacityBeyondASmallFile)
{
    // OpenAccess allocates the next power of two of the bytes used: 33,000
    // bytes take 64 KiB, more than a file that holds little else. Any larger
    // capacity must fit the file.
    const QByteArray data = QByteArray(32999, 'n') + '\0';
    const struct {
        const char* name;
        quint32 capacity;
        bool parsed;
    } cases[] = {
        {"power of two above the bytes used", 65536, true},
        {"beyond that and the file", 131072, false},
    };
    for (const auto& c : cases) {
        OaImageBuilder b;
        b.addSection(43, b.u4(c.capacity) + b.u4(quint32(data.size())) + b.u4(0) + QByteArray(8, '\0') + data);
        oa::OaDatabase db;
        ASSERT_TRUE(db.loadData(b.build())) << c.name;
        ASSERT_LT(db.fileSize(), c.capacity) << c.name;
        EXPECT_EQ(db.stringsParsed(), c.parsed) << c.name;
        EXPECT_EQ(db.strings().size(), c.parsed ? 1 : 0) << c.name;
    }
}

TEST(StringTable, LayoutChoice)
{
    const QByteArray text("abc\0", 4);
    for (bool opposite : {false, true}) {
        OaImageBuilder b(opposite);
        // 64-bit counts: capacity 16, 4 used. The 32-bit reading fits too but
        // finds no strings, so the 64-bit reading is taken.
        const QByteArray wide = b.u8(16) + b.u8(4) + b.u8(0) + QByteArray(5, '\0') + QByteArray(3, '\0') + text;
        const struct {
            const char* name;
            QByteArray section;
            bool parsed;
            Strings strings;
            QString error;
        } cases[] = {
            {"empty table", b.u4(0) + b.u4(0) + b.u4(0), true, {}, ""},
            {"64-bit layout", wide, true, {{0, "abc"}}, ""},
            {"used above capacity in both", b.u4(2) + b.u4(16) + b.u4(0) + QByteArray(16, '\0'), false, {},
                "string table layout does not match"},
        };
        for (const auto& c : cases) {
            OaImageBuilder image(opposite);
            image.addSection(43, c.section);
            oa::OaDatabase db;
            ASSERT_TRUE(db.loadData(image.build())) << c.name;
            EXPECT_EQ(db.stringsParsed(), c.parsed) << c.name << opposite;
            EXPECT_EQ(db.strings(), c.strings) << c.name << opposite;
            EXPECT_EQ(db.stringTableError().left(c.error.size()), c.error) << c.name;
        }
    }
}

TEST(StringTable, ChoosesTheUsableSection)
{
    // Empty entry 43 and a usable entry 10: the table of entry 10 is parsed.
    OaImageBuilder b;
    b.addAbsentEntry(43);
    b.addStrings({QStringLiteral("old")}, 10);
    oa::OaDatabase db;
    loaded(db, b);
    EXPECT_EQ(db.strings(), (Strings{{0, "old"}}));

    // Neither: nothing parsed and no error text.
    OaImageBuilder none;
    none.addAbsentEntry(43);
    oa::OaDatabase empty;
    loaded(empty, none);
    EXPECT_FALSE(empty.stringsParsed());
    EXPECT_TRUE(empty.stringTableError().isEmpty());
}

TEST(StringTable, TableRunningPastItsSectionFails)
{
    OaImageBuilder b;
    b.addSection(43, b.u4(64) + b.u4(64) + b.u4(0) + QByteArray(8, 'x'));
    oa::OaDatabase db;
    loaded(db, b);
    EXPECT_FALSE(db.stringsParsed());
    EXPECT_TRUE(db.stringTableError().startsWith("string table layout does not match (offset "));
}

} // namespace

namespace {

TEST(StringTable, UndecodableBytesAreKept)
{
    // Valid UTF-8 decodes as usual; each byte outside a valid sequence becomes
    // the marker U+DC00 + byte, so nothing is lost to U+FFFD.
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"ascii", "net1", "net1"},
        {"valid two-byte", "\xc3\xa9t\xc3\xa9", QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"valid four-byte", "a\xf0\x9f\x98\x80", QString::fromUtf8("a\xf0\x9f\x98\x80")},
        {"stray bytes", "\xff\xfe" "ab", QString(QChar(0xDCFF)) + QChar(0xDCFE) + "ab"},
        {"truncated sequence", "x\xe2\x82", QString("x") + QChar(0xDCE2) + QChar(0xDC82)},
        {"overlong slash", "\xc0\xaf", QString(QChar(0xDCC0)) + QChar(0xDCAF)},
        {"encoded surrogate", "\xed\xa0\x80", QString(QChar(0xDCED)) + QChar(0xDCA0) + QChar(0xDC80)},
        {"above U+10FFFF", "\xf4\x90\x80\x80",
            QString(QChar(0xDCF4)) + QChar(0xDC90) + QChar(0xDC80) + QChar(0xDC80)},
        {"valid after a stray byte", "\x80\xc3\xa9", QString(QChar(0xDC80)) + QChar(0xE9)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(oa::decodeStoredText(c.bytes.constData(), c.bytes.size()), c.text) << c.name;
        OaImageBuilder b;
        b.addStringBytes({c.bytes, "tail"});
        oa::OaDatabase db;
        loaded(db, b);
        EXPECT_EQ(db.strings(), (Strings{{0, c.text}, {quint64(c.bytes.size()) + 1, "tail"}})) << c.name;
    }
}

// The stored bytes of a text are handed out only for an ASCII text read from
// a file: every other text has to be made by text(i).
TEST(StringTable, StoredAsciiBytesOnlyForAsciiTextsReadFromAFile)
{
    const QByteArray data("net1\0" "\xc3\xa9t\0" "tail", 13);
    const oa::StringList fromFile(data, 0, data.size());
    ASSERT_EQ(fromFile.size(), 3);
    const struct {
        const char* name;
        qsizetype row;
        std::optional<QLatin1String> bytes;
    } rows[] = {
        {"ascii", 0, QLatin1String("net1")},
        {"outside ascii", 1, std::nullopt},
        {"last, without a terminator", 2, QLatin1String("tail")},
    };
    for (const auto& r : rows)
        EXPECT_EQ(fromFile.storedAscii(r.row), r.bytes) << r.name;
    EXPECT_EQ(oa::StringList({{0, "net1"}}).storedAscii(0), std::nullopt) << "a table made of texts";
}

// The decoders' look-up answers from start masks, or searches from its last
// result: whatever the table and whatever order the keys come in, it finds
// the row holding the text at the key, else at the key before, as a plain
// scan of the keys does, and the texts the plain searches find.
TEST(StringTable, LookupFindsWhatTheSearchFinds)
{
    oa::StringEntries spaced;
    for (quint64 i = 0; i < 300; ++i)
        spaced.append({3 * i + 1, QString::number(i)});
    QByteArray adjacent; // one-byte texts: both the key and the key before start texts
    for (int i = 0; i < 150; ++i)
        adjacent += QByteArray("a\0bc\0\0\0", 7);
    QByteArray words; // texts across the 64-byte blocks of the masks, a text at the very start
    for (int i = 0; i < 60; ++i)
        words += "w" + QByteArray::number(i * 7919) + QByteArray(i % 3, '\0') + '\0';
    const QByteArray unterminated = words + "last";
    const QByteArray zeros(150, '\0'); // start masks over blocks where no text starts
    const struct {
        const char* name;
        Strings strings;
    } tables[] = {
        {"made of spaced texts", Strings(spaced)},
        {"made of one text at key 0", Strings{{0, "only"}}},
        {"empty", Strings()},
        {"read: one-byte texts", Strings(adjacent, 0, adjacent.size())},
        {"read: texts across blocks", Strings(words, 0, words.size())},
        {"read: a last text without terminator", Strings(unterminated, 0, unterminated.size())},
        {"read: starting inside its bytes", Strings(words, 5, words.size() - 5)},
        {"read: zeros only", Strings(zeros, 0, zeros.size())},
    };
    for (const auto& table : tables) {
        const Strings& strings = table.strings;
        const auto plainRow = [&](quint64 key) {
            const QList<quint64>& keys = strings.keys();
            for (qsizetype row = 0; row < keys.size(); ++row)
                if (keys[row] == key)
                    return row;
            for (qsizetype row = 0; key != 0 && row < keys.size(); ++row)
                if (keys[row] == key - 1)
                    return row;
            return qsizetype(-1);
        };
        const quint64 past = (strings.isEmpty() ? 0 : strings.keys().last()) + 70;
        QList<quint64> ascending;
        for (quint64 k = 0; k <= past; ++k)
            ascending.append(k);
        QList<quint64> descending(ascending.crbegin(), ascending.crend());
        QList<quint64> jumps;
        for (quint64 k = 0; k <= past; ++k)
            jumps.append((k * 389) % (past + 1)); // every key, far apart
        const QList<quint64> edges{0, past, 1, past - 7, 2, 1u << 31, quint64(1) << 32, ~quint64(0), past / 2, 0};
        for (const QList<quint64>& keys : {ascending, descending, jumps, edges}) {
            const oa::StringLookup lookup(strings);
            for (quint64 key : keys) {
                ASSERT_EQ(lookup.rowAtOrBefore(key), plainRow(key)) << table.name << " key " << key;
                ASSERT_EQ(lookup.atOrBefore(key), oa::lookupStringAtOrBefore(strings, key))
                    << table.name << " key " << key;
                ASSERT_EQ(lookup.exactly(key), oa::lookupString(strings, key)) << table.name << " key " << key;
            }
        }
    }
}

} // namespace

namespace {

// The texts of string data split one byte at a time: the table, which splits
// eight bytes at a time, must find the same wherever texts, runs of zeros and
// bytes with the top bit set fall against those eight-byte words.
TEST(StringTable, SplitFindsEveryTextWhereverItFalls)
{
    const auto split = [](const QByteArray& data) {
        oa::StringEntries out;
        for (qsizetype key = 0; key < data.size();) {
            qsizetype end = key;
            while (end < data.size() && data[end] != '\0')
                ++end;
            if (end > key)
                out.append({quint64(key), oa::decodeStoredText(data.constData() + key, end - key)});
            key = end + 1;
        }
        return out;
    };
    const QByteArray units[] = {QByteArray(1, '\0'), QByteArray(3, '\0'), QByteArray(9, '\0'), "a", "net_17",
        "\x80", "\x81\x80", "\xc3\xa9", "\xff\x7f", "longer_than_one_word", QByteArray("\x01\x00\x80", 3)};
    for (int lead : {0, 1, 5}) {
        QByteArray data;
        for (int round = 0; round < 40; ++round) {
            data += units[(round * 7 + lead) % std::size(units)];
            // The data begins `lead` bytes into the buffer and is followed by bytes it must not take.
            const QByteArray buffer = QByteArray(lead, 'x') + data + "tail";
            const oa::StringList strings(buffer, lead, data.size());
            const oa::StringEntries expected = split(data);
            EXPECT_EQ(strings.entries(), expected) << lead << ' ' << data.toHex().constData();
            // The decoders' cache makes the same texts, the ASCII ones in its blocks.
            oa::RecordTexts made;
            const oa::StringCache cache(strings, made);
            for (const auto& [key, text] : expected)
                EXPECT_EQ(cache.exactly(key), text) << lead << " key " << key;
            // Every key, past the end too, finds the row of the text starting there or none.
            qsizetype row = 0;
            for (quint64 key = 0; key < quint64(data.size()) + 70; ++key) {
                const bool starts = row < expected.size() && expected[row].first == key;
                ASSERT_EQ(strings.rowOf(key), starts ? row : -1) << lead << " key " << key;
                row += starts;
            }
        }
    }
}

// The start masks' bit count, with the processor's instruction where it has
// it and in steps without, counts as a bit-by-bit walk does: no bit, every
// bit, single bits at both ends, and masks of texts as the string data makes them.
TEST(StringTable, BitCountsAgreeWithABitByBitCount)
{
    const quint64 words[] = {0, ~quint64(0), 1, quint64(1) << 63, 0x8000000000000001ull, 0x5555555555555555ull,
        0xAAAAAAAAAAAAAAAAull, 0x00000000FFFFFFFFull, 0x0101010101010101ull, 0x8040201008040201ull,
        0x7FFFFFFFFFFFFFFEull, 0x0000000100000000ull};
    for (const quint64 word : words) {
        int walked = 0;
        for (int bit = 0; bit < 64; ++bit)
            walked += int((word >> bit) & 1);
        EXPECT_EQ(oa::StringList::bitsSet(word), walked) << std::hex << word;
        EXPECT_EQ(oa::StringList::bitsSetInSteps(word), walked) << std::hex << word;
    }
}

// The decoders' case-blind search finds a word where Qt's does: ASCII texts in
// every case and place, near misses, and texts outside ASCII, where Qt folds
// letters such as the Kelvin sign and the long s to ASCII ones.
TEST(StringTable, ContainsIgnoringCaseAnswersAsQt)
{
    const QString texts[] = {QStringLiteral("minWidth"), QStringLiteral("METAL1_MINWIDTH"), QStringLiteral("xminwidtH"),
        QStringLiteral("minWidt"), QStringLiteral("mminWidth"), QStringLiteral("minSpacingX"), QStringLiteral("MinSpace"),
        QStringLiteral("min_Space"), QStringLiteral("LPPs"), QStringLiteral("lp"), QString(), QStringLiteral("@[`{"),
        QString::fromUtf8("min\u017Fpacing"), QString::fromUtf8("\u212Aminwidth"), QString::fromUtf8("\u00E9MINSPACE"),
        QString::fromUtf8("lpp\u00E9")};
    for (const QString& text : texts)
        for (const char* word : {"minWidth", "minSpacing", "MinSpace", "LPP", "@", "["})
            EXPECT_EQ(oa::containsIgnoringCase(text, QLatin1String(word)),
                text.contains(QLatin1String(word), Qt::CaseInsensitive))
                << qPrintable(text) << " / " << word;
}

} // namespace
