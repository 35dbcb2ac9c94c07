// The plug-in loaded the way Korvane loads it: identity, signals and casts,
// compared with the native plug-in Korvane may load instead, and the root
// object's life.
#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "goldentext.h"

#include <QMetaMethod>
#include <QPluginLoader>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

// Loads the plug-in "oalinked" through a PluginHandle before each test and checks what a host can
// see of it: metadata, the meta-object, cast results, the lifetime of the root and the delivery of
// a signal. SetUp keeps the root object and its oaPlugInCore interface in the fixture, and the
// tests work on these two. The root sits in a QPointer, so a test may delete or replace it and
// TearDown still deletes only an object that is alive.
class LinkedPlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        // A fatal failure here skips the test body, but TearDown still runs; root is then null and
        // deleting it does nothing.
        ASSERT_TRUE(handle.load(QStringLiteral("oalinked"), &error)) << error.toStdString();
        root = handle.root();
        core = handle.as<oaPlugInCore>();
        ASSERT_NE(core, nullptr);
    }
    void TearDown() override { delete root.data(); }

    kvhost::PluginHandle handle;
    QPointer<QObject> root;
    oaPlugInCore* core = nullptr;
};

} // namespace

TEST_F(LinkedPlugin, AnswersAsTheNativePluginDoesUnderItsOwnClassName)
{
    kvhost::PluginHandle native;
    QString error;
    ASSERT_TRUE(native.load(QStringLiteral("oadirect"), &error)) << error.toStdString();
    EXPECT_EQ(handle.iid(), native.iid());
    EXPECT_EQ(handle.iid(), QStringLiteral("org.kvplugins.Korvane.oaPlugInCore/1.8"));
    EXPECT_EQ(handle.className(), QStringLiteral("oaPlugInMain"));
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("oaPlugInMain")});
    EXPECT_EQ(handle.metaData().keys(), native.metaData().keys());
    EXPECT_EQ(kvhost::signalDeclarations(root->metaObject()), kvhost::signalDeclarations(native.root()->metaObject()));
    EXPECT_TRUE(kvtest::matchesGolden(kvhost::signalDeclarations(root->metaObject()).join(QLatin1Char('\n')) + QLatin1Char('\n'),
                                      QStringLiteral("standin/oahost/oaplugin_signals.txt")));
    // TearDown knows only the fixture's own root, so the root of this second plug-in has to go
    // here.
    delete native.root();

    const QMetaObject* meta = root->metaObject();
    EXPECT_STREQ(meta->className(), "oaPlugInMain");
    EXPECT_EQ(meta->superClass(), &QObject::staticMetaObject);
    // Counting from methodOffset() leaves out what QObject brings, so 59 is what the class itself
    // adds. Changing the set of signals changes this number and the index used in the last test.
    ASSERT_EQ(meta->methodCount() - meta->methodOffset(), 59);
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        EXPECT_EQ(meta->method(i).methodType(), QMetaMethod::Signal) << meta->method(i).methodSignature().toStdString();
    EXPECT_EQ(meta->propertyCount() - meta->propertyOffset(), 0);
    EXPECT_EQ(meta->enumeratorCount() - meta->enumeratorOffset(), 0);
    EXPECT_EQ(meta->classInfoCount() - meta->classInfoOffset(), 0);
}

TEST_F(LinkedPlugin, CastsToTheInterfaceAndToItsConversionClass)
{
    EXPECT_EQ(root->qt_metacast(nullptr), nullptr);
    EXPECT_EQ(root->qt_metacast("oaPlugInMain"), static_cast<void*>(root.data()));
    EXPECT_EQ(root->qt_metacast("oaConvert"), static_cast<void*>(root.data())) << "the conversion class shares the address";
    EXPECT_EQ(root->qt_metacast("oaPlugInCore"), static_cast<void*>(core));
    // qobject_cast to an interface asks by its IID string, so the IID has to give the same pointer
    // as the class name does.
    EXPECT_EQ(root->qt_metacast(oaPlugInCore_iid), static_cast<void*>(core));
    EXPECT_NE(static_cast<void*>(core), static_cast<void*>(root.data())) << "the interface part lies elsewhere";
    EXPECT_EQ(root->qt_metacast("QObject"), static_cast<void*>(root.data()));
    EXPECT_EQ(root->qt_metacast("oaNativePlugInMain"), nullptr);
}

TEST_F(LinkedPlugin, KeepsOneRootObjectUntilKorvaneDeletesIt)
{
    QPluginLoader second(handle.path());
    // Qt keeps one root component per loaded library, so a second loader on the same path hands
    // out the same object.
    EXPECT_EQ(second.instance(), root.data());
    delete root.data();
    EXPECT_TRUE(root.isNull());
    // Once the root has been destroyed, instance() creates a new one instead of returning the dead
    // pointer.
    QObject* fresh = second.instance();
    ASSERT_NE(fresh, nullptr);
    // Handing the new object to the fixture lets TearDown delete it.
    root = fresh;
}

TEST_F(LinkedPlugin, ASignalInvokedThroughTheMetaObjectReachesEveryReceiver)
{
    kvhost::SignalRecorder first, second;
    first.attach(root);
    second.attach(root);
    const QMetaObject* meta = root->metaObject();
    // Index 58 is the last of the 59 signals, counted from 0; the name check below catches a
    // changed order.
    const QMetaMethod missing = meta->method(meta->methodOffset() + 58);
    ASSERT_EQ(missing.name(), QByteArray("pcellPluginMissing"));
    // A direct connection calls the receivers inside invoke(), so both transcripts are complete
    // when it returns, without an event loop.
    ASSERT_TRUE(missing.invoke(root, Qt::DirectConnection, Q_ARG(QString, QStringLiteral("res~0af")), Q_ARG(QString, QStringLiteral("res")),
                               Q_ARG(QString, QStringLiteral("cnPcellProxy")), Q_ARG(QString, QStringLiteral("lib")),
                               Q_ARG(QString, QStringLiteral("layout")), Q_ARG(QString, QStringLiteral("/libs/lib")),
                               Q_ARG(QStringList, {QStringLiteral("w")}), Q_ARG(QStringList, {QStringLiteral("2")}),
                               Q_ARG(QStringList, {QStringLiteral("int")})));
    const QString line = QStringLiteral("pcellPluginMissing(\"res~0af\", \"res\", \"cnPcellProxy\", \"lib\", \"layout\", \"/libs/lib\", "
                                        "[\"w\"], [\"2\"], [\"int\"])");
    EXPECT_EQ(first.transcript(), QStringList{line});
    EXPECT_EQ(second.transcript(), QStringList{line});
}
