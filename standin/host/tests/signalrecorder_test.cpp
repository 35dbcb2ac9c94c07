/*
 * Attaches a SignalRecorder to the real test plug-in and checks its transcript, its counts and its
 * hooks. Each test loads the plug-in, attaches the recorder to the root object, makes the plug-in
 * emit and then reads the recorder. Hooks get the signal's arguments and may call back into the
 * plug-in while it is still emitting, which is how ask gets its answer.
 */
#include "signalrecorder.h"

#include "kvtestiface.h"
#include "pluginhandle.h"
#include "testplugins.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using kvhost::PluginHandle;
using kvhost::SignalRecorder;

namespace {

// Returns null after noting the failure, since ASSERT macros cannot be used in a function that
// returns a value; callers must check the result. The handle belongs to the caller and has to
// outlive the returned pointer.
kvTestIface* loadTestPlugin(PluginHandle& handle)
{
    QString error;
    if (!handle.load(testPluginPath(QStringLiteral("kvtestplugin")), &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    return handle.as<kvTestIface>();
}

} // namespace

TEST(SignalRecorder, ListsSignalDeclarationsInOrder)
{
    PluginHandle handle;
    ASSERT_NE(loadTestPlugin(handle), nullptr);
    EXPECT_EQ(kvhost::signalDeclarations(handle.root()->metaObject()),
              (QStringList{QStringLiteral("textSignal(QString text)"),
                           QStringLiteral("mixed(int number, bool flag, double value, QStringList list, QPoint point, "
                                          "QPolygon polygon, QRect rect)"),
                           QStringLiteral("noArguments()"), QStringLiteral("askExists(QString name)")}));
}

TEST(SignalRecorder, RecordsEveryEmissionInOrder)
{
    PluginHandle handle;
    kvTestIface* plugin = loadTestPlugin(handle);
    ASSERT_NE(plugin, nullptr);
    // Declared after the handle, so it is destroyed before it.
    SignalRecorder recorder;
    // attach returns the number of signals it connected, here the four that kvTestPlugin declares.
    EXPECT_EQ(recorder.attach(handle.root()), 4);
    plugin->emitAll();
    plugin->emitAll();
    const QStringList once{
        QStringLiteral("textSignal(\"a \\\"quoted\\\"\\ttext\")"),
        QStringLiteral("mixed(-7, true, 0.1, [\"x\", \"\"], (3,-4), [(0,0) (10,0) (10,5)], rect(1,2,30,40))"),
        QStringLiteral("noArguments()")};
    EXPECT_EQ(recorder.transcript(), once + once);
    EXPECT_EQ(recorder.count(QStringLiteral("mixed")), 2);
    // Two runs of emitAll with three signals each; askExists is not among them.
    EXPECT_EQ(recorder.total(), 6);

    recorder.clear();
    recorder.setRecording(false);
    plugin->emitAll();
    EXPECT_TRUE(recorder.transcript().isEmpty());
    // clear set the count of 6 back to 0, and the three new emissions count although none is
    // written down.
    EXPECT_EQ(recorder.total(), 3);
}

TEST(SignalRecorder, HookAnswersDuringTheEmission)
{
    PluginHandle handle;
    kvTestIface* plugin = loadTestPlugin(handle);
    ASSERT_NE(plugin, nullptr);
    SignalRecorder recorder;
    recorder.attach(handle.root());
    // This works because the hook runs inside the emission: ask reads the answer as soon as emit
    // returns, so a hook run later would come too late.
    recorder.onSignal(QStringLiteral("askExists"), [plugin](const QVariantList& args) {
        plugin->setAnswer(args.value(0).toString() == QLatin1String("known"));
    });
    EXPECT_TRUE(plugin->ask(QStringLiteral("known")));
    EXPECT_FALSE(plugin->ask(QStringLiteral("other")));
    EXPECT_EQ(recorder.transcript(),
              (QStringList{QStringLiteral("askExists(\"known\")"), QStringLiteral("askExists(\"other\")")}));
}

TEST(SignalRecorder, HooksRunWithRecordingOff)
{
    // A benchmark's host keeps no transcript but still answers: its hooks
    // run whether they were set before or after the plug-in was attached,
    // and only on their own signal.
    for (const bool hookFirst : {true, false}) {
        PluginHandle handle;
        kvTestIface* plugin = loadTestPlugin(handle);
        ASSERT_NE(plugin, nullptr);
        SignalRecorder recorder;
        recorder.setRecording(false);
        int texts = 0;
        // Sets both hooks in one place, so the two passes differ in nothing but whether this runs
        // before or after attach.
        const auto hook = [&] {
            recorder.onSignal(QStringLiteral("askExists"), [plugin](const QVariantList& args) {
                plugin->setAnswer(args.value(0).toString() == QLatin1String("known"));
            });
            recorder.onSignal(QStringLiteral("textSignal"), [&texts](const QVariantList&) { ++texts; });
        };
        if (hookFirst)
            hook();
        recorder.attach(handle.root());
        if (!hookFirst)
            hook();
        EXPECT_TRUE(plugin->ask(QStringLiteral("known"))) << hookFirst;
        EXPECT_FALSE(plugin->ask(QStringLiteral("other"))) << hookFirst;
        plugin->emitAll();
        EXPECT_EQ(texts, 1) << hookFirst;
        EXPECT_TRUE(recorder.transcript().isEmpty()) << hookFirst;
        // Two questions plus the three signals of emitAll; texts stays at 1 because one of those
        // five is textSignal.
        EXPECT_EQ(recorder.total(), 5) << hookFirst;
    }
}

TEST(SignalRecorder, EmissionFromAnotherThreadArrivesOnRecorderThread)
{
    PluginHandle handle;
    kvTestIface* plugin = loadTestPlugin(handle);
    ASSERT_NE(plugin, nullptr);
    SignalRecorder recorder;
    recorder.attach(handle.root());
    Qt::HANDLE seenOn = nullptr;
    // The hook writes seenOn without a lock, which is sound as long as it runs on this thread, as
    // checked below.
    recorder.onSignal(QStringLiteral("textSignal"), [&seenOn](const QVariantList&) { seenOn = QThread::currentThreadId(); });
    plugin->emitFromThread(QStringLiteral("from thread"));
    QElapsedTimer timer;
    timer.start();
    // The emitting thread has already ended, and its signal waits in this thread's event queue
    // until processEvents delivers it. The limit of 5 seconds turns a lost signal into a failed
    // check instead of a hang.
    while (recorder.total() == 0 && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(recorder.transcript(), QStringList{QStringLiteral("textSignal(\"from thread\")")});
    EXPECT_EQ(seenOn, QThread::currentThreadId());
}
