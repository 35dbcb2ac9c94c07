#include "oastringcache.h"

#include <QString>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

namespace {

// Enough texts to fill many rows, looked up twice in an order far from the
// keys' own, with keys between the stored ones, in a table made of texts and
// in one read from string data: every answer must be the string table's own.
TEST(StringCache, AnswersAsTheStringTable)
{
    oa::StringEntries entries;
    QByteArray data;
    for (quint64 i = 0; i < 500; ++i) {
        entries.append({8 * i + 1, QStringLiteral("text_%1").arg(i)});
        data += QByteArray(1, '\0') + QStringLiteral("tx_%1").arg(i, 3, 10, QLatin1Char('0')).toLatin1();
    }
    const oa::StringList tables[] = {oa::StringList(entries), oa::StringList(data, 0, data.size())};
    for (const oa::StringList& strings : tables) {
        oa::RecordTexts made;
        const oa::StringCache cache(strings, made);
        for (int round = 0; round < 2; ++round)
            for (quint64 step = 0; step < 4100; ++step) {
                const quint64 key = (step * 2654435761u) % 4100;
                EXPECT_EQ(cache.exactly(key), oa::lookupString(strings, key)) << key << " round " << round;
            }
    }
}

// Texts of every length around the block's limits, made in blocks until
// several are full: each reads as Qt makes it, with its terminator, after the
// maker and every other text are gone. Neighbouring bytes differ, so that a
// unit widened into the wrong place shows.
TEST(TextBlocks, TextsReadAsQtMakesThemAndOutliveTheirMaker)
{
    QList<QByteArray> bytes;
    for (int i = 0; i < 600; ++i) {
        QByteArray letters(i % 140 + 1, Qt::Uninitialized);
        for (qsizetype k = 0; k < letters.size(); ++k)
            letters[k] = char('a' + (i + k) % 26);
        bytes.append(letters + QByteArray::number(i));
    }
    QList<QString> texts;
    {
        oa::TextBlocks blocks;
        for (const QByteArray& b : bytes)
            texts.append(blocks.ascii(b.constData(), b.size()));
    }
    for (qsizetype i = texts.size() - 1; i >= 0; --i) {
        EXPECT_EQ(texts[i], QString::fromLatin1(bytes[i])) << i;
        EXPECT_EQ(texts[i].utf16()[texts[i].size()], 0) << i;
        texts.removeLast(); // the later texts, sharing its block, are gone
    }
}

// A text changed after it was made, while its neighbours in the block live
// and once it is the last one left there, changes alone.
TEST(TextBlocks, ChangingATextLeavesItsNeighboursAlone)
{
    const struct {
        const char* name;
        void (*change)(QString&);
        const char* expected;
    } changes[] = {
        {"append", [](QString& t) { t.append(QStringLiteral("_grown_beyond_its_place")); }, "mid_grown_beyond_its_place"},
        {"prepend", [](QString& t) { t.prepend(QStringLiteral("pre_")); }, "pre_mid"},
        {"write a unit", [](QString& t) { t.data()[0] = u'M'; }, "Mid"},
        {"resize", [](QString& t) { t.resize(40, u'x'); }, "midxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {"clear and refill", [](QString& t) { t.clear(); t += QStringLiteral("new"); }, "new"},
        {"squeeze", [](QString& t) { t.squeeze(); }, "mid"},
    };
    for (const auto& c : changes)
        for (bool neighboursLive : {true, false}) {
            oa::TextBlocks blocks;
            QString before = blocks.ascii("before", 6);
            QString text = blocks.ascii("mid", 3);
            QString after = blocks.ascii("after", 5);
            if (!neighboursLive) {
                before = QString();
                after = QString();
                blocks = oa::TextBlocks();
            }
            c.change(text);
            const QString later = blocks.ascii("later", 5);
            EXPECT_EQ(text, QLatin1String(c.expected)) << c.name << neighboursLive;
            EXPECT_EQ(text.utf16()[text.size()], 0) << c.name << neighboursLive;
            EXPECT_EQ(later, QLatin1String("later")) << c.name << neighboursLive;
            if (neighboursLive) {
                EXPECT_EQ(before, QLatin1String("before")) << c.name;
                EXPECT_EQ(after, QLatin1String("after")) << c.name;
            }
        }
}

// A maker made for its texts' total holds them in its first block whatever
// their lengths; a text past that room is made apart, and all read whole.
TEST(TextBlocks, ASizedMakerHoldsItsTextsInOneBlock)
{
    const QByteArray shortText("ab"), longText(300, 'x'), later("later");
    oa::TextBlocks blocks(shortText.size() + 1 + longText.size() + 1);
    const QString first = blocks.ascii(shortText.constData(), shortText.size());
    const QString second = blocks.ascii(longText.constData(), longText.size());
    const QString third = blocks.ascii(later.constData(), later.size());
    EXPECT_EQ(first, QLatin1String(shortText));
    EXPECT_EQ(second, QLatin1String(longText));
    EXPECT_EQ(third, QLatin1String(later));
    for (const QString* text : {&first, &second, &third})
        EXPECT_EQ(text->utf16()[text->size()], 0);
    EXPECT_TRUE(first.isSharedWith(second));
    EXPECT_FALSE(third.isSharedWith(first));
}

// Texts of units beyond Latin-1 that a filler writes, from none to more than
// a block holds: each reads as written, with its terminator, after the maker
// is gone.
TEST(TextBlocks, MadeTextsHoldWhatTheirFillerWrote)
{
    const struct {
        const char* name;
        qsizetype length;
    } rows[] = {{"empty", 0}, {"one unit", 1}, {"a sixteenth of a block less one", 127},
        {"a sixteenth of a block", 128}, {"longer than a block", 3000}};
    QList<QString> expected;
    QList<QString> made;
    {
        oa::TextBlocks blocks;
        for (const auto& row : rows) {
            QString text;
            for (qsizetype i = 0; i < row.length; ++i)
                text.append(QChar(char16_t(0x3b1 + i % 900)));
            expected.append(text);
            made.append(blocks.make(row.length,
                [&](char16_t* units) { std::copy(text.utf16(), text.utf16() + text.size(), units); }));
        }
    }
    for (qsizetype i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i], expected[i]) << rows[i].name;
        EXPECT_EQ(made[i].utf16()[made[i].size()], 0) << rows[i].name;
    }
}

// A copy of a maker and the maker fill blocks of their own.
TEST(TextBlocks, ACopyMakesItsTextsApart)
{
    oa::TextBlocks blocks;
    const QString first = blocks.ascii("first", 5);
    oa::TextBlocks copy(blocks);
    const QString inCopy = copy.ascii("copied", 6);
    const QString inOriginal = blocks.ascii("original", 8);
    oa::TextBlocks assigned;
    assigned = blocks;
    const QString inAssigned = assigned.ascii("assigned", 8);
    EXPECT_EQ(first, QLatin1String("first"));
    EXPECT_EQ(inCopy, QLatin1String("copied"));
    EXPECT_EQ(inOriginal, QLatin1String("original"));
    EXPECT_EQ(inAssigned, QLatin1String("assigned"));
}

// Stored texts read straight into a block, eight bytes at a time, bare and
// quoted: made where the text is ASCII and its terminator lies within the
// whole words of the room, with what follows the terminator (bytes of any
// value) left out; otherwise left to the slower way. Each made text reads as
// Qt makes it, with its terminator, and the text made before it in the block
// is unchanged.
TEST(TextBlocks, StoredTextsReadInWholeWords)
{
    const struct {
        const char* name;
        QByteArray stored; // the bytes from the text on
        qint64 room;       // how many of them the reader may read; -1 all
        const char* made;  // null: left to the slower way
    } rows[] = {
        {"short text, word ends after it", QByteArray("net_0\0xy", 8), -1, "net_0"},
        {"seven bytes and terminator in one word", QByteArray("abcdefg\0", 8), -1, "abcdefg"},
        {"terminator opens the second word", QByteArray("abcdefgh\0......", 16), -1, "abcdefgh"},
        {"terminator ends the second word", QByteArray("abcdefghijklmno\0", 16), -1, "abcdefghijklmno"},
        {"a high byte behind the terminator", QByteArray("ab\0\xc3\xa9zzz", 8), -1, "ab"},
        {"terminator first: an empty text", QByteArray("\0abcdefg", 8), -1, ""},
        {"a high byte in the text", QByteArray("ab\xc3\xa9\0zzz", 8), -1, nullptr},
        {"a high byte in the text's second word", QByteArray("abcdefgh\xff\0......", 16), -1, nullptr},
        {"room of less than a word", QByteArray("ab\0", 3), -1, nullptr},
        {"terminator past the room's whole words", QByteArray("abcdefghij\0", 11), -1, nullptr},
        {"room ending before the terminator's word", QByteArray("abcdefgh\0.......", 16), 8, nullptr},
    };
    for (const bool quoted : {false, true}) {
        for (const auto& row : rows) {
            const std::string what = std::string(row.name) + (quoted ? ", quoted" : "");
            oa::TextBlocks blocks;
            const QString before = blocks.ascii("before", 6); // starts the block
            const qint64 room = row.room < 0 ? row.stored.size() : row.room;
            const QString made = quoted ? blocks.storedAsciiQuoted(row.stored.constData(), room)
                                        : blocks.storedAscii(row.stored.constData(), room);
            if (!row.made) {
                EXPECT_TRUE(made.isNull()) << what;
                continue;
            }
            const QString expected = quoted ? u'"' + QLatin1String(row.made) + u'"' : QLatin1String(row.made);
            EXPECT_EQ(made, expected) << what;
            EXPECT_FALSE(made.isNull()) << what;
            EXPECT_EQ(made.utf16()[made.size()], 0) << what;
            EXPECT_TRUE(made.isSharedWith(before)) << what;
            EXPECT_EQ(before, QLatin1String("before")) << what;
            const QString after = blocks.ascii("after", 5);
            EXPECT_EQ(made, expected) << what;
            EXPECT_EQ(after, QLatin1String("after")) << what;
        }
    }
}

// Without a block, or with too little of one left for the words a text takes
// (its own units, the terminator and what its last word writes past them,
// and a quoted text's two quotes), a stored text is left to the slower way;
// a text that fits exactly is made.
TEST(TextBlocks, StoredTextsNeedRoomForTheirWords)
{
    const QByteArray stored("abcdefghijk\0....", 16);
    oa::TextBlocks none;
    EXPECT_TRUE(none.storedAscii(stored.constData(), stored.size()).isNull());
    EXPECT_TRUE(none.storedAsciiQuoted(stored.constData(), stored.size()).isNull());
    const struct {
        const char* name;
        bool quoted;
        qsizetype unitsLeft; // in the block when the text comes
        bool made;
    } rows[] = {{"two words' room", false, 16, true}, {"a unit short of two words", false, 15, false},
        {"twelve units", false, 12, false}, {"quoted: two words and two quotes", true, 18, true},
        {"quoted: a unit short of those", true, 17, false}};
    for (const auto& row : rows) {
        const QByteArray first(40 - row.unitsLeft - 1, 'f');
        oa::TextBlocks blocks(40);
        const QString filler = blocks.ascii(first.constData(), first.size());
        const QString made = row.quoted ? blocks.storedAsciiQuoted(stored.constData(), stored.size())
                                        : blocks.storedAscii(stored.constData(), stored.size());
        EXPECT_EQ(!made.isNull(), row.made) << row.name;
        if (row.made) {
            EXPECT_EQ(made, row.quoted ? QLatin1String("\"abcdefghijk\"") : QLatin1String("abcdefghijk")) << row.name;
            EXPECT_TRUE(made.isSharedWith(filler)) << row.name;
        }
        EXPECT_EQ(filler, QLatin1String(first)) << row.name;
    }
}

} // namespace
