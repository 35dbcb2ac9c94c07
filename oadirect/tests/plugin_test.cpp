// The plug-in loaded the way Korvane loads it: identity, casts, the root
// object's life, and the operations of the object itself.
#include "oaPlugInCore.h"
#include "pluginhandle.h"
#include "signalrecorder.h"

#include "goldentext.h"
#include "testdirs.h"

#include <QPluginLoader>
#include <QPointer>

#include <gtest/gtest.h>
#include <tcl.h>

#include <cstdio>
#include <functional>

namespace {

std::string text(const QString& s)
{
    return s.toStdString();
}

// Loads oadirect and deletes its root object afterwards, so that every test
// starts with a fresh object (lib.defs is loaded only once per object).
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use `core`
        // without checking it.
        QString error;
        ASSERT_TRUE(handle.load(QStringLiteral("oadirect"), &error)) << text(error);
        root = handle.root();
        core = handle.as<oaPlugInCore>();
        ASSERT_NE(core, nullptr);
    }
    // The QPointer turns null when a test deletes the root object itself, and deleting null does
    // nothing.
    void TearDown() override { delete root.data(); }

    kvhost::PluginHandle handle;
    QPointer<QObject> root;
    oaPlugInCore* core = nullptr;
};

std::string capturedStdout(const std::function<void()>& body)
{
    testing::internal::CaptureStdout();
    body();
    // Output still in the stdio buffer is pushed out while stdout is redirected, so it counts as
    // the body's.
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

} // namespace

TEST_F(PluginTest, HasTheIdentityKorvaneExpects)
{
    EXPECT_EQ(text(handle.iid()), "org.kvplugins.Korvane.oaPlugInCore/1.8");
    EXPECT_EQ(text(handle.className()), "oaNativePlugInMain");
    EXPECT_EQ(handle.keys(), QStringList{QStringLiteral("oaNativePlugInMain")});
    QObject* root = handle.root();
    // The class name gives the QObject address, while the interface name and its IID both give the
    // oaPlugInCore address. With multiple inheritance these can differ, so each is compared with
    // its own pointer.
    EXPECT_EQ(root->qt_metacast("oaNativePlugInMain"), static_cast<void*>(root));
    EXPECT_EQ(root->qt_metacast("oaPlugInCore"), static_cast<void*>(core));
    EXPECT_EQ(root->qt_metacast(oaPlugInCore_iid), static_cast<void*>(core));
    EXPECT_EQ(root->qt_metacast("oaConvert"), nullptr);
    // QObject's own methods are subtracted, which leaves those the plug-in's classes add.
    EXPECT_EQ(root->metaObject()->methodCount() - QObject::staticMetaObject.methodCount(), 59) << "signals only";
    EXPECT_TRUE(kvtest::matchesGolden(kvhost::signalDeclarations(root->metaObject()).join(QLatin1Char('\n')) + QLatin1Char('\n'),
                                      QStringLiteral("standin/oahost/oaplugin_signals.txt")));
}

TEST_F(PluginTest, KeepsOneRootObjectAtATime)
{
    // Loaders for the same file share one root object, and asking again after it was deleted
    // creates a new one.
    QPluginLoader second(handle.path());
    EXPECT_EQ(second.instance(), handle.root());
    // Debugging is turned on in the old object so that the silence of the new one shows that the
    // setting died with it.
    core->init(true);
    delete root.data();
    QObject* fresh = second.instance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(root.isNull());
    // A fresh object starts with debugging off: its first lib.defs load is silent.
    ScopedHome scope;
    auto* freshCore = qobject_cast<oaPlugInCore*>(fresh);
    ASSERT_NE(freshCore, nullptr);
    EXPECT_EQ(capturedStdout([&] { freshCore->getLibs(); }), "");
    QPluginLoader third(handle.path());
    EXPECT_EQ(third.instance(), fresh);
    // `root` is null by now, so TearDown won't delete this object.
    delete fresh;
}

TEST_F(PluginTest, InitPrintsOnlyWithDebugging)
{
    EXPECT_EQ(capturedStdout([&] { core->init(false); }), "");
    EXPECT_EQ(capturedStdout([&] { core->init(true); }), "oadirect native plugin init (no OA SDK)\n");
}

TEST_F(PluginTest, InfoNamesTheLibDefsFileItCreated)
{
    // The scratch home starts empty, so the file named in the text can only be the one created
    // there.
    ScopedHome scope;
    EXPECT_EQ(text(core->info()), text(QStringLiteral("OpenAccess Native Reader (oadirect)\r\n\r\nEverything a static linked\r\n\r\n"
                                                      "lib.defs file:\t%1/lib.defs\r\n")
                                           .arg(scope.home())));
    EXPECT_EQ(text(core->getLibDefsFilename()), text(scope.home() + QStringLiteral("/lib.defs")));
}

TEST_F(PluginTest, RunsTclInKorvanesInterpreter)
{
    // Tcl must be initialised by this call before the first interpreter is created.
    Tcl_FindExecutable(nullptr);
    Tcl_SetSystemEncoding(nullptr, "utf-8"); // as Korvane's interpreter, whatever the test locale
    Tcl_Interp* interp = Tcl_CreateInterp();
    core->tclInit(interp);
    // The status is the return value; the script's result, or its error message, stays in the
    // interpreter until the next command replaces it.
    EXPECT_EQ(core->tclExec(interp, QStringLiteral("expr 1+1")), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "2");
    // Characters beyond Latin-1 reach Tcl intact.
    EXPECT_EQ(core->tclExec(interp, QStringLiteral("string length \"\u0142\u00e9\u20ac\"")), TCL_OK);
    // The three characters take 2 + 2 + 3 = 7 bytes in UTF-8, so a length of 3 shows that they
    // were not passed on byte by byte.
    EXPECT_STREQ(Tcl_GetStringResult(interp), "3");
    EXPECT_EQ(core->tclExec(interp, QStringLiteral("set x \"\u0142\"")), TCL_OK);
    EXPECT_EQ(QString::fromUtf8(Tcl_GetStringResult(interp)), QStringLiteral("\u0142"));
    EXPECT_EQ(core->tclExec(interp, QStringLiteral("error boom")), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "boom");

    ScopedHome scope;
    // The directory name lies beyond Latin-1, so this also checks how the path is encoded for Tcl.
    // writeTextFile creates the directory.
    const QString script = scope.path(QStringLiteral("\u0142/script.tcl"));
    writeTextFile(script, QStringLiteral("set y [expr 6*7]\n"));
    EXPECT_EQ(core->tclExecFile(interp, script), TCL_OK);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "42");
    EXPECT_EQ(core->tclExecFile(interp, scope.path(QStringLiteral("missing.tcl"))), TCL_ERROR);
    // A null interpreter is refused with an error status.
    EXPECT_EQ(core->tclExec(nullptr, QStringLiteral("expr 1")), TCL_ERROR);
    Tcl_DeleteInterp(interp);
}

TEST_F(PluginTest, HandsOutNoTclObjectsAndEmitsNothingFromSetters)
{
    // The recorder is attached before the calls, so a signal from any of them would raise the
    // total.
    kvhost::SignalRecorder recorder;
    recorder.attach(handle.root());
    EXPECT_EQ(core->getInst(QStringLiteral("lib"), QStringLiteral("cell"), QStringLiteral("layout"), QStringLiteral("I0")), nullptr);
    EXPECT_EQ(core->getInst(QString(), QString(), QString(), QString()), nullptr);
    core->needLayermap(false);
    core->setLayerMax(10, 20);
    core->setGlobalNodes(QStringLiteral("vdd!|gnd!"));
    core->setBool(true);
    core->setSchematicStyle(1);
    EXPECT_EQ(recorder.total(), 0);
}
