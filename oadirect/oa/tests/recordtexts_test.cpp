#include "oanumbertext.h"
#include "oarecordtexts.h"
#include "oastrings.h"

#include <QList>
#include <QSet>
#include <QString>

#include <gtest/gtest.h>

namespace {

// Texts added past the room reserved, the slack given back and a copy
// added to: every position keeps its text, and neither copy sees the
// other's additions.
TEST(RecordTexts, PositionsKeepTheirTextsThroughGrowthSlackAndCopies)
{
    oa::RecordTexts texts;
    EXPECT_TRUE(texts.text(oa::RecordText{}).isNull());
    texts.reserveMore(3);
    QList<oa::RecordText> at;
    for (int i = 0; i < 1000; ++i)
        at.append(texts.add(QStringLiteral("t%1").arg(i)));
    texts.reserveMore(100000);
    oa::RecordTexts copy = texts; // shares the room reserved
    const oa::RecordText added = copy.add(QStringLiteral("copy's own"));
    at.append(texts.add(QStringLiteral("t1000")));
    texts.releaseSlack();
    for (int i = 0; i <= 1000; ++i)
        EXPECT_EQ(texts.text(at[i]), QStringLiteral("t%1").arg(i)) << i;
    EXPECT_EQ(copy.text(added), QStringLiteral("copy's own"));
    EXPECT_EQ(copy.text(at[999]), QStringLiteral("t999"));
    EXPECT_EQ(added.at, at[1000].at) << "both added at the same place, each in its own texts";
    EXPECT_TRUE(texts.text(oa::RecordText{at[1000].at + 1}).isNull()) << "a position never given";
}

// The references a text's block holds: the texts alive that share it.
int referencesOf(QString& text)
{
    return text.data_ptr().d_ptr()->ref_.loadRelaxed();
}

// Texts that share blocks, mixed with texts of their own and null texts,
// and a copy of the texts: each text the texts held gives back its
// reference once, whichever copy goes last, and the texts kept outside stay
// whole (a block given back too soon is caught by the sanitizers, one never
// freed by the leak check).
TEST(RecordTexts, GiveBackTheReferencesOfTextsSharingBlocks)
{
    QString keptShared, keptOwn, keptOther;
    {
        oa::RecordTexts texts;
        {
            oa::TextBlocks blocks;
            const QString alpha = blocks.ascii("alpha", 5);
            keptShared = alpha;
            texts.add(alpha);
            texts.add(alpha);
            texts.add(blocks.ascii("beta", 4));
            texts.add(QString());
            keptOwn = QStringLiteral("own %1").arg(1);
            texts.add(keptOwn);
            texts.add(blocks.ascii("gamma", 5));
            texts.add(blocks.ascii(QByteArray(300, 'x').constData(), 300));
            texts.add(blocks.ascii("delta", 5));
            oa::TextBlocks other;
            keptOther = other.ascii("epsilon", 7);
            texts.add(keptOther);
        }
        // The makers are gone: the block counts only the texts alive.
        EXPECT_EQ(referencesOf(keptShared), 7) << "alpha twice, beta, gamma, the x's, delta, and the one kept";
        {
            const oa::RecordTexts copy = texts;
        } // the texts still share them: none is given back
        EXPECT_EQ(referencesOf(keptShared), 7);
        EXPECT_EQ(texts.text(oa::RecordText{6}), QStringLiteral("gamma"));
        EXPECT_EQ(texts.text(oa::RecordText{7}), QString(300, u'x'));
    }
    EXPECT_EQ(keptShared, QStringLiteral("alpha"));
    EXPECT_EQ(referencesOf(keptShared), 1);
    EXPECT_EQ(keptOwn, QStringLiteral("own 1"));
    EXPECT_EQ(referencesOf(keptOwn), 1);
    EXPECT_EQ(keptOther, QStringLiteral("epsilon"));
    EXPECT_EQ(referencesOf(keptOther), 1);
}

// Numbers kept among texts: each reads as the text it would have been given
// at once, an empty one is never empty, a text read stays valid while the
// texts of others are made, and a copy made before any is read makes its own.
// Positions past the numbers read as the null text.
// Once kept in place, a text read stays where it is while more are added:
// in the array's room, beyond it, and beside the array while a copy shares
// it. Every text reads back at its own position; a copy reads only its own.
TEST(RecordTexts, TextsKeptInPlaceStayWhereTheyAre)
{
    oa::RecordTexts texts;
    QList<oa::RecordText> at;
    const auto addSome = [&](int count) {
        for (int i = 0; i < count; ++i)
            at.append(texts.add(QStringLiteral("t%1").arg(at.size())));
    };
    addSome(20); // room for 32
    const QString& first = texts.text(at[0]);
    texts.keepInPlace();
    addSome(5); // into the room
    {
        const oa::RecordTexts copy = texts;
        addSome(5); // beside the shared array
        EXPECT_EQ(copy.text(at[24]), QStringLiteral("t24"));
        EXPECT_TRUE(copy.text(at[25]).isNull());
    }
    addSome(7); // the room left, the array no longer shared
    addSome(3000);
    texts.reserveMore(100000);
    texts.releaseSlack();
    addSome(10);
    EXPECT_EQ(&texts.text(at[0]), &first);
    QSet<quint32> positions;
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_EQ(texts.text(at[i]), QStringLiteral("t%1").arg(i)) << i;
        positions.insert(at[i].at);
    }
    EXPECT_EQ(positions.size(), at.size());
    const QString& late = texts.text(at[40]);
    addSome(1000);
    EXPECT_EQ(&texts.text(at[40]), &late);
    quint32 past = 0;
    for (const oa::RecordText t : at)
        past = qMax(past, t.at);
    EXPECT_TRUE(texts.text(oa::RecordText{past + 1}).isNull());
    EXPECT_TRUE(texts.text(oa::RecordText{}).isNull());
}

TEST(RecordTexts, NumbersReadAsTheirTextsMadeWhenFirstRead)
{
    oa::RecordTexts texts;
    const oa::RecordText a = texts.add(QStringLiteral("a"));
    const double values[] = {0.1, -1.5e-9, 3.0, 123456789012.0, 2.5e300};
    QList<oa::RecordText> at;
    for (double v : values)
        at.append(texts.addNumber(v));
    const oa::RecordText b = texts.add(QStringLiteral("b"));
    const oa::RecordTexts copy = texts;
    for (const oa::RecordText n : at)
        EXPECT_FALSE(texts.isEmpty(n));
    const QString& first = texts.text(at[0]);
    for (qsizetype i = 0; i < at.size(); ++i) {
        EXPECT_EQ(texts.text(at[i]), oa::significantDigitsText(values[i], oa::RecordTexts::kNumberDigits)) << i;
        EXPECT_EQ(&texts.text(at[i]), &texts.text(at[i])) << "made once: " << i;
    }
    EXPECT_EQ(first, QStringLiteral("0.1"));
    EXPECT_EQ(&first, &texts.text(at[0]));
    EXPECT_EQ(texts.text(a), QStringLiteral("a"));
    EXPECT_EQ(texts.text(b), QStringLiteral("b"));
    EXPECT_EQ(copy.text(at[1]), oa::significantDigitsText(values[1], oa::RecordTexts::kNumberDigits));
    EXPECT_NE(&copy.text(at[1]), &texts.text(at[1]));
    const oa::RecordText past{oa::RecordTexts::kLater + quint32(at.size())};
    EXPECT_TRUE(texts.text(past).isNull());
    EXPECT_TRUE(texts.isEmpty(past));
    EXPECT_TRUE(texts.isEmpty(oa::RecordText{}));
    EXPECT_TRUE(texts.isEmpty(texts.add(QString())));
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(texts.text(texts.addNumber(i)), QString::number(i));
    EXPECT_EQ(&first, &texts.text(at[0])) << "a number's text stays where it is made";
}

} // namespace
