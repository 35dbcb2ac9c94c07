#include "oarecordroom.h"

#include <QList>
#include <QString>

#include <gtest/gtest.h>

namespace {

struct Named {
    QString name;
    int index = 0;
};

// A room behind records the list already holds: the records added keep their
// order after those, a record given back starts again from its defaults, and
// the room left over is dropped.
TEST(RecordRoom, KeepsTheRecordsAddedBehindTheListsOwn)
{
    QList<Named> list{{QStringLiteral("kept"), 7}};
    oa::RecordRoom<Named> room(list, 4);
    room.add() = {QStringLiteral("a"), 1};
    Named& dropped = room.add();
    dropped = {QStringLiteral("dropped"), 2};
    room.dropLast();
    Named& again = room.add();
    EXPECT_TRUE(again.name.isNull()) << "a record given back is a default one when added again";
    EXPECT_EQ(again.index, 0);
    again.index = 3;
    EXPECT_EQ(room.addedCount(), 2);
    EXPECT_EQ(room.added()[0].name, QStringLiteral("a"));
    room.finish();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("kept"));
    EXPECT_EQ(list[1].index, 1);
    EXPECT_EQ(list[2].index, 3);
}

// A walk that ends without handing its room over (an exception on the way)
// leaves the list as it was; the records added go with the room (the
// sanitizer build checks that their texts are freed).
TEST(RecordRoom, ARoomNotHandedOverLeavesTheListAsItWas)
{
    QList<Named> list{{QStringLiteral("kept"), 7}};
    {
        oa::RecordRoom<Named> room(list, 3);
        room.add() = {QStringLiteral("a text long enough to be allocated"), 1};
    }
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, QStringLiteral("kept"));
}

// Every record of the room added at once, of which a caller keeps the first.
TEST(RecordRoom, AddsTheWholeRoomAtOnce)
{
    QList<Named> list{{QStringLiteral("kept"), 7}};
    oa::RecordRoom<Named> room(list, 3);
    Named* all = room.addAll();
    EXPECT_EQ(room.addedCount(), 3);
    for (int i = 0; i < 3; ++i)
        all[i].index = 10 + i;
    room.keepFirst(2);
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[1].index, 10);
    EXPECT_EQ(list[2].index, 11);
}

// Rooms for one list, a table of one kind after another, move its records
// only every so often: a damaged file may hold thousands of such tables, and
// a move per room would cost time quadratic in them.
TEST(RecordRoom, RoomsForOneListMoveItsRecordsRarely)
{
    QList<Named> list;
    int moves = 0;
    for (int table = 0; table < 1000; ++table) {
        const Named* before = list.constData();
        oa::RecordRoom<Named> room(list, 10);
        room.addAll();
        room.finish();
        moves += list.constData() != before;
    }
    EXPECT_EQ(list.size(), 10000);
    EXPECT_LE(moves, 40);
}

} // namespace
