#include "oastringcache.h"

#include <QString>

#include <algorithm>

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
        const oa::StringCache cache(strings);
        for (int round = 0; round < 2; ++round)
            for (quint64 step = 0; step < 4100; ++step) {
                const quint64 key = (step * 2654435761u) % 4100;
                EXPECT_EQ(cache.exactly(key), oa::lookupString(strings, key)) << key << " round " << round;
            }
    }
}

// Texts of every length around the block's limits, made in blocks until
// several are full: each reads as Qt makes it, with its terminator, after the
// maker and every other text are gone.
TEST(TextBlocks, TextsReadAsQtMakesThemAndOutliveTheirMaker)
{
    QList<QByteArray> bytes;
    for (int i = 0; i < 600; ++i)
        bytes.append(QByteArray(i % 140 + 1, char('a' + i % 26)) + QByteArray::number(i));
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

} // namespace
