/*
 * Tests PluginHandle and its helpers in this process: loading by path, reading the identity,
 * casting by identifier, finding a plug-in by name and splitting an identifier into name and
 * version. The plug-ins come from testPluginPath; files that must fail are made in a temporary
 * directory.
 */
#include "pluginhandle.h"

#include "kvtestiface.h"
#include "testplugins.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using kvhost::PluginHandle;

TEST(PluginHandle, LoadsKorvanePluginAndCastsByIdentifier)
{
    PluginHandle handle;
    QString error;
    ASSERT_TRUE(handle.load(testPluginPath(QStringLiteral("kvtestplugin")), &error)) << error.toStdString();
    EXPECT_EQ(handle.iid(), QStringLiteral(kvTestIface_iid));
    EXPECT_EQ(handle.interfaceName(), QStringLiteral("kvTestIface"));
    EXPECT_EQ(handle.interfaceVersion(), QStringLiteral("1.0"));
    EXPECT_EQ(handle.className(), QStringLiteral("kvTestPlugin"));
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("kvTestPlugin")});
    ASSERT_NE(handle.root(), nullptr);
    // The expected pointer comes from as and not from root(): kvTestIface is the second base of
    // kvTestPlugin, so its address need not be that of the QObject.
    EXPECT_EQ(handle.cast(kvTestIface_iid), static_cast<void*>(handle.as<kvTestIface>()));
    // The version is part of the identifier, so the same interface name with 2.0 must not cast.
    EXPECT_EQ(handle.cast(KORVANE_IID("kvTestIface/2.0")), nullptr);
}

TEST(PluginHandle, FindsPluginByNameOnSearchPath)
{
    // The variable stays set for the rest of the process, so later tests see it too.
    qputenv("KVHOST_PLUGIN_PATH", KV_TEST_PLUGIN_DIR);
    EXPECT_EQ(kvhost::findPlugin(QStringLiteral("kvtestplugin")), testPluginPath(QStringLiteral("kvtestplugin")));
    EXPECT_TRUE(kvhost::findPlugin(QStringLiteral("nosuchplugin")).isEmpty());
}

TEST(PluginHandle, RejectsWhatIsNotAKorvanePlugin)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString textFile = dir.filePath(QStringLiteral("libtext.so"));
    {
        // Leaving this scope closes and flushes the file before load reads it.
        QFile f(textFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a shared object\n");
    }
    const struct {
        const char* what;
        QString path;
        const char* messageStart;
    } cases[] = {
        {"missing file", dir.filePath(QStringLiteral("libmissing.so")), "no plug-in file"},
        {"not a shared object", textFile, "not a Qt plug-in"},
        {"foreign identifier", testPluginPath(QStringLiteral("kvforeignplugin")), "not a Korvane plug-in"},
    };
    for (const auto& c : cases) {
        // A new handle for each row keeps one failed load from affecting the next.
        PluginHandle handle;
        QString error;
        EXPECT_FALSE(handle.load(c.path, &error)) << c.what;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.messageStart))) << c.what << ": " << error.toStdString();
        EXPECT_EQ(handle.root(), nullptr) << c.what;
    }
}

TEST(PluginHandle, ParsesKorvaneIdentifiers)
{
    const struct {
        QString iid;
        bool ok;
        const char* name;
        const char* version;
    } cases[] = {
        {QStringLiteral(KORVANE_IID("oaPlugInCore/1.8")), true, "oaPlugInCore", "1.8"},
        {QStringLiteral(KORVANE_IID("backgroundPlugIn/1.1")), true, "backgroundPlugIn", "1.1"},
        {QStringLiteral(KORVANE_IID("oaPlugInCore")), false, "", ""},
        {QStringLiteral(KORVANE_IID("oaPlugInCore/")), false, "", ""},
        {QStringLiteral("com.other.Korvane.oaPlugInCore/1.8"), false, "", ""},
        {QStringLiteral(KORVANE_IID("a/b/1.0")), false, "", ""},
    };
    for (const auto& c : cases) {
        QString name, version;
        EXPECT_EQ(kvhost::parseKorvaneIid(c.iid, &name, &version), c.ok) << c.iid.toStdString();
        // The outputs are compared for accepted identifiers alone; the empty strings in the other
        // rows are fillers. "a/b/1.0" is refused because it has one slash too many.
        if (c.ok) {
            EXPECT_EQ(name.toStdString(), c.name);
            EXPECT_EQ(version.toStdString(), c.version);
        }
    }
}
