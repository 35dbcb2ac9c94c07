// The deliverable itself, linked to Debian's hidapi, on a machine without a
// key pad: it loads as Korvane loads it and finds nothing to drive.
#include "hidPlugIn.h"
#include "pluginhandle.h"

#include <gtest/gtest.h>

TEST(DeckhidRealHidapi, InitWithoutADeviceStartsNothing)
{
    kvhost::PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(QStringLiteral("deckhid"), &error)) << error.toStdString();
    EXPECT_EQ(handle.iid(), QStringLiteral(hidPlugIn_iid));
    EXPECT_EQ(handle.className(), QStringLiteral("streamDeck"));
    hidPlugIn* deck = handle.as<hidPlugIn>();
    ASSERT_NE(deck, nullptr);

    EXPECT_FALSE(deck->init(false));
    EXPECT_FALSE(deck->isRunning());
    EXPECT_EQ(deck->numKeys(), 0);
    deck->setKey(0, QString(), "nothing to draw on");
    deck->close();
    delete handle.root();
}
