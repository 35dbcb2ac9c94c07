// Tcl through the plug-in: the kit's commands in Korvane's interpreter,
// kit exceptions during a script, instances handed to scripts, and the
// guard that keeps the pcell observer quiet.
#include "linkedtest.h"
#include "oapluginmain.h"
#include "oatclbridge.h"

#include <QFile>

namespace {

class Tcl : public LinkedTest {
protected:
    // The interpreter is left bare: each test calls tclInit itself, so that the one about failing
    // start-ups can prepare the conflict first. I1 and J1 sit in different designs, which lets a
    // test hold two designs open at once.
    Tcl()
    {
        defineLibraries({QStringLiteral("DEFINE lib1 ") + makeLibrary(QStringLiteral("lib1"))});
        oakit::addInstance(oakit::seedDesign("lib1", "top", "layout"), "I1", "lib1", "inv", "layout", oaPoint(3, 4));
        oakit::addInstance(oakit::seedDesign("lib1", "other", "layout"), "J1", "lib1", "inv", "layout");
        oakit::seedDesign("lib1", "empty", "layout");
        interp = Tcl_CreateInterp();
    }
    // The destructor body runs before the members are destroyed, so the interpreter goes while
    // plugin still exists.
    ~Tcl() override { Tcl_DeleteInterp(interp); }

    std::string result() const { return Tcl_GetStringResult(interp); }

    oaPlugInMain plugin;
    Tcl_Interp* interp;
};

} // namespace

TEST_F(Tcl, ScriptsUseTheKitsCommandsAndGetTclsOwnCodes)
{
    plugin.tclInit(interp);
    // "package present" does not try to load a missing package, so success proves that tclInit has
    // already provided it.
    EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("package present oa")), TCL_OK);
    EXPECT_EQ(result(), "2.2");
    EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("oa::getName [oa::LibFind lib1]")), TCL_OK);
    EXPECT_EQ(result(), "lib1");
    // An unfinished brace is an ordinary Tcl error: it gives TCL_ERROR and prints nothing, unlike
    // the kit exceptions in the next test.
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("set x {")), TCL_ERROR); }), "");
    // The euro sign lies outside Latin-1, so a conversion through that encoding would lose it even
    // though the umlaut survived.
    EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("set s \"gr\u00fc\u00df \u20ac\"")), TCL_OK);
    EXPECT_EQ(QString::fromUtf8(result().c_str()), QStringLiteral("gr\u00fc\u00df \u20ac")) << "scripts keep every character";

    const QString file = write(QStringLiteral("script.tcl"), "oa::getName [oa::LibFind lib1]\n");
    EXPECT_EQ(plugin.tclExecFile(interp, file), TCL_OK);
    EXPECT_EQ(result(), "lib1");
    EXPECT_EQ(plugin.tclExecFile(interp, path(QStringLiteral("none.tcl"))), TCL_ERROR);
    EXPECT_EQ(plugin.tclExec(nullptr, QStringLiteral("expr 1")), TCL_ERROR);
    EXPECT_EQ(plugin.tclExecFile(nullptr, file), TCL_ERROR);
    // There is no result to compare here; the call just has to return with a null interpreter.
    plugin.tclInit(nullptr);
}

TEST_F(Tcl, AKitExceptionInAScriptGivesMinusOne)
{
    plugin.tclInit(interp);
    // The script's own catch does not swallow the kit exception. It ends the whole evaluation with
    // -1, a value outside Tcl's standard codes 0 to 4, so a caller can tell it from a script
    // error.
    oakit::failNext("oaDesign::open", "design locked");
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("catch {oa::DesignOpen lib1 top layout}")), -1); }),
              "OpenAccess Exception: design locked\n");
    oakit::failNext("oaLib::find", "binding broke", oakit::Failure::LangException);
    const QString file = write(QStringLiteral("script.tcl"), "oa::LibFind lib1\n");
    EXPECT_EQ(printed([&] { EXPECT_EQ(plugin.tclExecFile(interp, file), -1); }), "oaTclException: binding broke\n");
    EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("oa::getName [oa::LibFind lib1]")), TCL_OK) << "the interpreter goes on";
    EXPECT_EQ(result(), "lib1");
}

TEST_F(Tcl, InitReportsWhatKeepsTheCommandsOut)
{
    // Tcl refuses a second version of a package already provided, so the kit's 2.2 collides with
    // this 1.0 and the reported code is 1, TCL_ERROR.
    Tcl_Eval(interp, "package provide oa 1.0");
    EXPECT_EQ(printed([&] { plugin.tclInit(interp); }), "tcl oa init error: 1\n");
    oakit::failNext("oaTclEngineFactory::create", "no engine", oakit::Failure::LangException);
    EXPECT_EQ(printed([&] { plugin.tclInit(interp); }), "oaTclException: no engine\n");
    oakit::failNext("Oa_Init", "kit refused");
    EXPECT_EQ(printed([&] { plugin.tclInit(interp); }), "OpenAccess Exception: kit refused\n");
}

TEST_F(Tcl, GetInstHandsAnInstanceToAScriptAndKeepsItsDesignOpen)
{
    plugin.tclInit(interp);
    Tcl_Obj* inst = plugin.getInst(QStringLiteral("lib1"), QStringLiteral("top"), QStringLiteral("layout"), QStringLiteral("I1"));
    ASSERT_NE(inst, nullptr);
    // The variable takes its own reference to the object, which keeps the instance available to
    // the script that follows.
    Tcl_SetVar2Ex(interp, "inst", nullptr, inst, 0);
    EXPECT_EQ(plugin.tclExec(interp, QStringLiteral("oa::getName $inst")), TCL_OK);
    EXPECT_EQ(result(), "I1");
    ASSERT_EQ(oakit::openDesigns().size(), 1u);
    oaString cell;
    oakit::openDesigns().front()->getCellName(oaConvert::ns, cell);
    EXPECT_EQ(oaConvert::toString(cell), QStringLiteral("top"));

    ASSERT_NE(plugin.getInst(QStringLiteral("lib1"), QStringLiteral("other"), QStringLiteral("layout"), QStringLiteral("J1")), nullptr);
    EXPECT_EQ(oakit::openDesigns().size(), 2u) << "both designs stay open";
    EXPECT_EQ(plugin.saving.design, nullptr) << "neither becomes the design a save writes";

    // The design top is still open from the I1 call, so a count of 2 also shows that the failed
    // lookup did not close the design I1 belongs to. A missing instance or cell gives null, while
    // an unknown library also prints an error.
    EXPECT_EQ(plugin.getInst(QStringLiteral("lib1"), QStringLiteral("top"), QStringLiteral("layout"), QStringLiteral("nobody")), nullptr);
    EXPECT_EQ(oakit::openDesigns().size(), 2u) << "the design opened for the lookup is closed again";
    EXPECT_EQ(plugin.getInst(QStringLiteral("lib1"), QStringLiteral("nocell"), QStringLiteral("layout"), QStringLiteral("I1")), nullptr);
    EXPECT_EQ(printed([&] {
                  EXPECT_EQ(plugin.getInst(QStringLiteral("nolib"), QStringLiteral("top"), QStringLiteral("layout"), QStringLiteral("I1")),
                            nullptr);
              }),
              "ERROR (getInst): library nolib is not open \n");
    EXPECT_EQ(oaTcl::oaTclPcellObserver::obj->isEnabled(), true) << "the observer is back on";
}

TEST_F(Tcl, NestedGuardsRestoreThePcellObserver)
{
    plugin.tclInit(interp);
    oaTcl::oaTclPcellObserver* observer = oaTcl::oaTclPcellObserver::obj;
    ASSERT_NE(observer, nullptr);
    {
        // The outer guard finds the observer on and switches it off, so it is the one that must
        // restore it. The inner guard finds it already off and changes nothing when it ends.
        oaTclBridge::SuspendPcellObserver outer;
        EXPECT_FALSE(observer->isEnabled());
        {
            oaTclBridge::SuspendPcellObserver inner;
            EXPECT_FALSE(observer->isEnabled());
        }
        EXPECT_FALSE(observer->isEnabled()) << "the inner guard leaves it to the outer one";
    }
    EXPECT_TRUE(observer->isEnabled());

    observer->disable();
    { oaTclBridge::SuspendPcellObserver guard; }
    EXPECT_FALSE(observer->isEnabled()) << "a guard never switches on an observer that was off";
    observer->enable();

    // Before the first Oa_Init of a process there is no observer: the guard
    // does nothing, even when one appears while it lives.
    oaTcl::oaTclPcellObserver::obj = nullptr;
    oaTcl::oaTclPcellObserver later;
    // Switched off beforehand, so that a guard wrongly enabling it at its end would be noticed.
    later.disable();
    {
        oaTclBridge::SuspendPcellObserver guard;
        // The guard was built while obj was null; the assignment shows that its end does not act
        // on whatever obj points to by then.
        oaTcl::oaTclPcellObserver::obj = &later;
    }
    EXPECT_FALSE(later.isEnabled());
    // The pointer is shared by the whole process and later dies with this test, so the real
    // observer has to be put back.
    oaTcl::oaTclPcellObserver::obj = observer;
}
