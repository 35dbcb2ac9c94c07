/*
 * Loads the bgsample plug-in afresh for each test, casts it to the background interface and counts
 * the signals its root object emits. The tests check its identity, that updates come between init
 * and close, and that the placement and the remaining calls have no effect. The recorder is
 * attached in SetUp, before a test can call init, so the first tick is counted too.
 */
#include "backgroundPlugIn.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// bgsample loaded as Korvane loads it and driven through the interface.
class BgSample : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A failed ASSERT returns from SetUp and skips the test body, so nothing is cast or called
        // on a plug-in that did not load.
        ASSERT_TRUE(handle.load(QStringLiteral("bgsample"), &error)) << error.toStdString();
        plugin = handle.as<backgroundPlugIn>();
        ASSERT_NE(plugin, nullptr);
        recorder.attach(handle.root());
    }

    void TearDown() override { delete handle.root(); }

    int updates() const { return recorder.count(QStringLiteral("imageUpdate")); }

    kvhost::PluginHandle handle;
    backgroundPlugIn* plugin = nullptr;
    kvhost::SignalRecorder recorder;
};

TEST_F(BgSample, IdentifiesItselfAsKorvaneExpects)
{
    EXPECT_EQ(handle.iid(), QStringLiteral(KORVANE_IID("backgroundPlugIn/1.1")));
    EXPECT_EQ(handle.className(), QStringLiteral("backgroundPlugInExample"));
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("backgroundPlugInExample")});
    EXPECT_NE(handle.cast(KORVANE_IID("backgroundPlugIn/1.1")), nullptr);
    EXPECT_NE(handle.cast("backgroundPlugIn"), nullptr);
    EXPECT_NE(handle.cast("backgroundPlugInExample"), nullptr);
    EXPECT_EQ(plugin->getName(), QStringLiteral("example plugin"));
    EXPECT_EQ(kvhost::signalDeclarations(handle.root()->metaObject()),
              (QStringList{QStringLiteral("imageUpdate()"), QStringLiteral("posUpdate()")}));
}

TEST_F(BgSample, AsksForImagesOnlyBetweenInitAndClose)
{
    // Long enough for two ticks of the plug-in's 100 ms timer, so a timer started too early would
    // show up here.
    QTest::qWait(250);
    EXPECT_EQ(updates(), 0) << "nothing before init";

    plugin->init();
    // Three ticks need about 300 ms; the 5 s limit is slack for a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([this] { return updates() >= 3; }, 5000));
    EXPECT_FALSE(plugin->getImage().isNull()) << "a grab of the (offscreen) screen";

    plugin->close();
    const int atClose = updates();
    QTest::qWait(250);
    EXPECT_EQ(updates(), atClose) << "nothing after close";
    EXPECT_EQ(recorder.count(QStringLiteral("posUpdate")), 0);
}

TEST_F(BgSample, LeavesThePlacementAsKorvaneKeepsIt)
{
    // These values are exact in binary and need at most three decimals, so the printed text can be
    // compared literally.
    double values[7] = {1.5, -2.25, 3, 4, 0.125, -0.5, 45};
    const std::vector<double> before(values, values + 7);
    testing::internal::CaptureStdout();
    plugin->getPos(&values[0], &values[1], &values[2], &values[3], &values[4], &values[5], &values[6]);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::vector<double>(values, values + 7), before);
    EXPECT_EQ(printed, " pos (1.500000,-2.250000) scale (3.000000,4.000000), shear (0.125000,-0.500000) angle (45.000000)\n");

    // Null pointers make getPos return before it reads or prints. Since init is not called in this
    // test, no timer tick adds to the signal count.
    plugin->getPos(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    plugin->setDatabaseUnits(1e-9);
    plugin->getView(0.0016, 0, 0, 800, 600);
    plugin->getDesignName(QStringLiteral("chip"));
    EXPECT_EQ(recorder.total(), 0);
}
