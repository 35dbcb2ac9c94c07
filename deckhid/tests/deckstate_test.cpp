/*
 * Checks the record of requested key faces and brightness that callers write and the device thread
 * collects. Setters mark work, and takeWork hands over what is marked and clears the marks in the
 * same step, so the tests look at the state by calling takeWork again and again. resetKeys has to
 * come first, since without it there are no keys to set.
 */
#include "deckstate.h"

#include <gtest/gtest.h>

using deck::pendingWork;
using deck::sharedState;

namespace {

QList<int> keysOf(const pendingWork& work)
{
    QList<int> keys;
    for (const keyData& key : work.keys)
        keys << key.key;
    return keys;
}

} // namespace

TEST(SharedState, OutOfRangeRequestsChangeNothing)
{
    sharedState state;
    state.setKey(0, "icon.png", "before init");
    EXPECT_EQ(state.keyCount(), 0);
    EXPECT_FALSE(state.takeWork().due);

    state.resetKeys(15);
    EXPECT_EQ(state.keyCount(), 15);
    // With 15 keys the valid range is 0 to 14, so 15 is the first key refused.
    for (int key : {-1, 15, 31, 1000})
        state.setKey(key, "icon.png", "x");
    for (int percent : {-1, 101, 255})
        state.setBrightness(percent);
    EXPECT_FALSE(state.takeWork().due) << "an ignored request marked something";
}

TEST(SharedState, FirstWorkCarriesEveryUnsentKeyOnce)
{
    sharedState state;
    state.resetKeys(15);
    state.setKey(3, "go.png", "Go");
    pendingWork work = state.takeWork();
    ASSERT_TRUE(work.due);
    EXPECT_EQ(keysOf(work).size(), 15);
    // All 15 keys are in the list in ascending order, so position 3 is key 3.
    EXPECT_EQ(work.keys[3].icon, "go.png");
    EXPECT_EQ(work.keys[3].text, "Go");
    EXPECT_TRUE(work.keys[0].icon.isEmpty() && work.keys[0].text.isEmpty());
    // -1 means that no brightness was requested.
    EXPECT_EQ(work.brightness, -1);
    EXPECT_FALSE(state.takeWork().due);

    state.setKey(7, QString(), "Stop");
    state.setKey(2, QString(), "Run");
    EXPECT_EQ(keysOf(state.takeWork()), (QList<int>{2, 7}));
}

TEST(SharedState, ChangeDuringSendingIsSentAgain)
{
    sharedState state;
    state.resetKeys(15);
    state.setKey(0, QString(), "old");
    ASSERT_TRUE(state.takeWork().due);
    // Korvane changes the key while the device thread is still sending "old".
    state.setKey(0, QString(), "new");
    const pendingWork again = state.takeWork();
    // Marks are cleared on taking, not after sending, so the second change marks key 0 anew and
    // the other 14 stay out.
    ASSERT_EQ(keysOf(again), QList<int>{0});
    EXPECT_EQ(again.keys[0].text, "new");
}

TEST(SharedState, DisabledUpdatesKeepWorkWaiting)
{
    sharedState state;
    state.resetKeys(32);
    state.setUpdateEnabled(false);
    state.setKey(5, QString(), "A");
    state.setBrightness(30);
    EXPECT_FALSE(state.takeWork().due);
    // Asking twice shows that a refused call neither hands over nor drops the waiting work.
    EXPECT_FALSE(state.takeWork().due);

    state.setUpdateEnabled(true);
    const pendingWork work = state.takeWork();
    ASSERT_TRUE(work.due);
    EXPECT_EQ(keysOf(work).size(), 32);
    EXPECT_EQ(work.brightness, 30);

    state.setUpdateEnabled(false);
    state.setUpdateEnabled(true);
    EXPECT_FALSE(state.takeWork().due) << "enabling alone marked something";
}

TEST(SharedState, ResetKeysReplacesTheKeys)
{
    sharedState state;
    state.resetKeys(15);
    state.setKey(1, QString(), "A");
    state.resetKeys(32);
    EXPECT_EQ(state.keyCount(), 32);
    // Nothing is due: the change to key 1 went with the old keys.
    EXPECT_FALSE(state.takeWork().due);
    state.resetKeys(0);
    EXPECT_EQ(state.keyCount(), 0);
}
