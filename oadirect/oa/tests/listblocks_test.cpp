#include "oalistblocks.h"

#include <gtest/gtest.h>

using oa::ListBlocks;

namespace {

QList<quint32> filled(ListBlocks<quint32>& blocks, qsizetype count, quint32 first)
{
    quint32* room = blocks.room(count);
    for (qsizetype i = 0; i < count; ++i)
        room[i] = first + quint32(i);
    return blocks.list(count);
}

QList<quint32> expected(qsizetype count, quint32 first)
{
    QList<quint32> list(count);
    for (qsizetype i = 0; i < count; ++i)
        list[i] = first + quint32(i);
    return list;
}

} // namespace

// Lists that share a block behave as lists of their own: a change to one,
// growth included, never shows in its neighbours, before or after the
// blocks are gone; a list longer than a block stands alone.
TEST(ListBlocks, ListsInOneBlockStayApart)
{
    QList<quint32> first, second, third, longer, later;
    {
        ListBlocks<quint32> blocks;
        first = filled(blocks, 3, 10);
        second = filled(blocks, 2, 20);
        longer = filled(blocks, 5000, 100);
        third = filled(blocks, 4, 30);
        first.append(13);
        second[0] = 99;
        // Room handed out after a list grew is not the grown list's.
        later = filled(blocks, 3, 40);
        EXPECT_EQ(first, (QList<quint32>{10, 11, 12, 13}));
    }
    EXPECT_EQ(second, (QList<quint32>{99, 21}));
    EXPECT_EQ(third, (QList<quint32>{30, 31, 32, 33}));
    EXPECT_EQ(later, (QList<quint32>{40, 41, 42}));
    EXPECT_EQ(longer, expected(5000, 100));
    // The last list left in its block may grow in place; its words stay.
    first.clear();
    second.clear();
    later.clear();
    third.append(34);
    EXPECT_EQ(third, (QList<quint32>{30, 31, 32, 33, 34}));
    // Fewer entries than the room held.
    ListBlocks<quint64> words;
    words.room(6)[0] = 7;
    EXPECT_EQ(words.list(1), (QList<quint64>{7}));
}

// A reader that stops after taking room (damaged input, caught further up)
// hands nothing out: the next list is made of its own room's entries.
TEST(ListBlocks, RoomNotHandedOutIsDropped)
{
    ListBlocks<quint32> blocks;
    for (qsizetype abandoned : {qsizetype(5000), qsizetype(8)}) {
        quint32* room = blocks.room(abandoned);
        for (qsizetype i = 0; i < abandoned; ++i)
            room[i] = 7;
        EXPECT_EQ(filled(blocks, 3, 50), (QList<quint32>{50, 51, 52})) << abandoned;
    }
}
