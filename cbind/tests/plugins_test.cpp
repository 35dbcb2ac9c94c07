/*
 * Checks what the binding plug-ins have in common, not what their functions compute: how they load
 * and identify themselves, which headers they report, and what a second registration does. Those
 * tests run over bindingPlugins, while the last one uses QPluginLoader directly to follow the life
 * of a root object.
 */
#include "bindingtesting.h"

#include "MacroBindingPlugin.h"
#include "pluginhandle.h"

#include <QPluginLoader>
#include <QPointer>

using namespace cbindtest;

namespace {

// A new plug-in needs a row here to be covered. The name must equal its class name, and the
// headers are compared in order.
const struct {
    const char* plugin;
    QStringList headers;
} bindingPlugins[] = {
    {"cbind_stdio", {QStringLiteral("stdio.h"), QStringLiteral("cstdio")}},
    {"cbind_time", {QStringLiteral("time.h"), QStringLiteral("ctime")}},
    {"cbind_math", {QStringLiteral("math.h"), QStringLiteral("cmath")}},
    {"cbind_errno", {QStringLiteral("errno.h"), QStringLiteral("cerrno")}},
    {"cbind_ctype", {QStringLiteral("ctype.h"), QStringLiteral("cctype")}},
    {"cbind_cstring", {QStringLiteral("string.h"), QStringLiteral("cstring")}},
    {"cbind_stdlib", {QStringLiteral("stdlib.h"), QStringLiteral("cstdlib")}},
    {"cbind_stdint", {QStringLiteral("stdint.h"), QStringLiteral("stddef.h"), QStringLiteral("stdbool.h")}},
    {"cbind_dummy", {QStringLiteral("dummybind.h")}},
};

TEST(BindingPlugins, LoadAsKorvaneLoadsThem)
{
    for (const auto& row : bindingPlugins) {
        SCOPED_TRACE(row.plugin);
        kvhost::PluginHandle handle;
        QString error;
        ASSERT_TRUE(handle.load(QString::fromLatin1(row.plugin), &error)) << error.toStdString();
        EXPECT_EQ(handle.iid(), QStringLiteral(KORVANE_IID("macroBinding/1.0")));
        EXPECT_EQ(handle.className(), QLatin1String(row.plugin));
        EXPECT_TRUE(handle.metaData().isEmpty()) << "metadata holds only identifier and class name";

        // The interface part, whether asked by name or by identifier; the
        // object itself for its class name.
        void* byName = handle.cast("MacroBindingPlugin");
        // The interface part may lie at another address than the QObject it belongs to, so
        // comparing raw pointers shows whether each cast made the right adjustment.
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName, handle.cast(MacroBindingPlugin_iid));
        EXPECT_EQ(byName, static_cast<void*>(handle.as<MacroBindingPlugin>()));
        EXPECT_EQ(handle.cast(row.plugin), static_cast<void*>(handle.root()));

        const QMetaObject* meta = handle.root()->metaObject();
        // Both counts include inherited entries, so equality with QObject means the plug-in class
        // adds none of its own.
        EXPECT_EQ(meta->methodCount(), QObject::staticMetaObject.methodCount()) << "no signals or slots";
        EXPECT_EQ(meta->propertyCount(), QObject::staticMetaObject.propertyCount()) << "no properties";

        MacroBindingPlugin* plugin = handle.as<MacroBindingPlugin>();
        EXPECT_EQ(plugin->headers(), row.headers);
        EXPECT_TRUE(plugin->depends().isEmpty());
    }
}

TEST(BindingPlugins, RegisteringAgainRegistersEverythingAgainWithNewContexts)
{
    for (const auto& row : bindingPlugins) {
        SCOPED_TRACE(row.plugin);
        auto bindings = loadBindings(row.plugin);
        ASSERT_TRUE(bindings);
        const std::size_t once = bindings->host().registrations().size();
        ASSERT_GT(once, 0u);
        // loadBindings has already registered the table once on this host, so this call appends a
        // second copy. With 5 rows at first, row 0 is compared with row 5.
        bindings->plugin()->registerBindings(&bindings->host());
        const std::vector<Registration> twice = bindings->host().registrations();
        ASSERT_EQ(twice.size(), 2 * once);
        for (std::size_t i = 0; i < once; ++i) {
            EXPECT_EQ(describe(twice[i]), describe(twice[once + i]));
            // A row with an invoker needs its own context in each pass; sharing one would tie the
            // two registrations together.
            if (twice[i].invoker) {
                EXPECT_NE(twice[i].context, twice[once + i].context) << describe(twice[i]);
            }
        }
    }
}

TEST(BindingPlugins, RootObjectIsMadeOnceAndAgainAfterItWasDeleted)
{
    QPluginLoader loader(kvhost::findPlugin(QStringLiteral("cbind_dummy")));
    QObject* first = loader.instance();
    ASSERT_NE(first, nullptr) << loader.errorString().toStdString();
    EXPECT_EQ(loader.instance(), first);

    // QPointer turns null when its object is deleted. The raw addresses would prove nothing, since
    // the second object may be placed where the first one was.
    QPointer<QObject> guard(first);
    delete first;
    EXPECT_TRUE(guard.isNull());
    // Qt creates the root object anew once the old one is gone, and later calls return that new
    // object.
    QObject* second = loader.instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(qobject_cast<MacroBindingPlugin*>(second), nullptr);
    EXPECT_EQ(loader.instance(), second);
}

} // namespace
