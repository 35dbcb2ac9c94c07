// The kit's Tcl layer: package start-up, commands over kit objects, kit
// exceptions leaving Tcl_Eval, objects handed out, the pcell observer.
#include "kittest.h"

#include <QFile>

namespace {

// Each test gets an interpreter and a library "lib" with the design lib/top/layout, which holds
// one instance I1 of inv. The Tcl package is not loaded yet; a test calls start() for that, so the
// first one can try Oa_Init without an engine.
class KitTcl : public KitTest {
protected:
    KitTcl()
    {
        interp = Tcl_CreateInterp();
        oaLib::open(name("lib"), makeLibrary(QStringLiteral("lib")).toUtf8().constData());
        design = oakit::seedDesign("lib", "top", "layout");
        inst = oakit::addInstance(design, "I1", "lib", "inv", "layout");
    }
    ~KitTcl() override { Tcl_DeleteInterp(interp); }

    void start()
    {
        // The engine must exist before Oa_Init, which otherwise returns TCL_ERROR. A failed ASSERT
        // here leaves only start(), not the test that called it.
        oaTcl::oaTclEngineFactory::create(interp);
        ASSERT_EQ(Oa_Init(interp), TCL_OK) << Tcl_GetStringResult(interp);
    }
    // The script's result, or "error: " and the message.
    std::string eval(const char* script)
    {
        // The result is read only after Tcl_Eval returns, so a kit exception thrown by a command
        // passes through this helper as well.
        const int code = Tcl_Eval(interp, script);
        return (code == TCL_OK ? "" : "error: ") + std::string(Tcl_GetStringResult(interp));
    }

    Tcl_Interp* interp;
    oaDesign* design;
    oaInst* inst;
};

} // namespace

TEST_F(KitTcl, ThePackageNeedsAnEngineAndProvidesItsCommands)
{
    EXPECT_EQ(Oa_Init(interp), TCL_ERROR);
    EXPECT_STREQ(Tcl_GetStringResult(interp), "no OpenAccess Tcl engine for this interpreter");
    start();
    EXPECT_TRUE(oaTcl::oaTclPcellObserver::obj);
    EXPECT_EQ(eval("package present oa"), "2.2");
    // The variable d stays set in the interpreter, and the scripts below use it until oa::close.
    EXPECT_EQ(eval("set d [oa::DesignOpen lib top layout]; oa::getName [oa::InstFind [oa::getTopBlock $d] I1]"), "I1");
    EXPECT_EQ(eval("oa::getCellName [oa::InstFind [oa::getTopBlock $d] I1]"), "inv");
    EXPECT_EQ(eval("oa::getName [oa::LibFind lib]"), "lib");
    // A name that is not found gives an empty result and no error.
    EXPECT_EQ(eval("oa::InstFind [oa::getTopBlock $d] nobody"), "");
    EXPECT_EQ(eval("oa::close $d"), "");
    EXPECT_TRUE(oakit::openDesigns().empty());
    // The name has the form of a handle, but no command has handed it out, so it must not be
    // turned into a pointer.
    EXPECT_EQ(eval("oa::getName oa:ScalarInst:1"), "error: \"oa:ScalarInst:1\" names no OpenAccess object")
        << "made-up names reach nothing";
    // rfind with position 0 only matches at the start, so this checks the "error: " prefix and
    // leaves the message open.
    EXPECT_EQ(eval("oa::getTopBlock [oa::LibFind lib]").rfind("error: ", 0), 0u) << "objects of the wrong type are refused";
    EXPECT_EQ(eval("oa::DesignOpen lib top"), "error: wrong # args: should be \"oa::DesignOpen lib cell view ?mode?\"");
}

TEST_F(KitTcl, AKitExceptionInACommandLeavesTclEvalAndTheInterpreterGoesOn)
{
    start();
    ASSERT_EQ(eval("set kept 1"), "1");
    // Makes the next oaDesign::open fail with this message; the script below reaches it through
    // oa::DesignOpen.
    oakit::failNext("oaDesign::open", "locked by another process");
    try {
        Tcl_Eval(interp, "oa::DesignOpen lib top layout");
        // FAIL returns from the test, so the checks after the catch run only if the exception came
        // through.
        FAIL() << "the exception did not pass";
    } catch (const oaException& e) {
        EXPECT_EQ(text(e.getMsg()), "locked by another process");
    }
    // The variable set before the exception is still there, so 1 + 1 gives 2.
    EXPECT_EQ(eval("expr {$kept + 1}"), "2");
    EXPECT_EQ(eval("oa::getName [oa::LibFind lib]"), "lib");
}

TEST_F(KitTcl, AConvertedInstanceIsHandedOverAliveAndNamesItsInstance)
{
    start();
    Tcl_Obj* obj = nullptr;
    {
        // The converter is destroyed at the end of this block. The object taken out with release()
        // must outlive it, which is why it is used only afterwards.
        oaTcl::TclCnv<oaInst*> cnv(inst);
        obj = cnv.release();
    }
    ASSERT_TRUE(obj);
    // A count of 0 means nobody owns the object yet. Tcl_SetVar2Ex then takes the reference that
    // keeps it alive.
    EXPECT_EQ(obj->refCount, 0);
    Tcl_SetVar2Ex(interp, "inst", nullptr, obj, 0);
    EXPECT_EQ(eval("oa::getName $inst"), "I1");
    EXPECT_EQ(eval("oa::getType $inst"), "ScalarInst");
}

TEST_F(KitTcl, TheObserverReportsEvaluationErrorsWhileEnabled)
{
    start();
    oakit::makePcell(design, "failing", oaParamArray());
    // The evaluator always throws. The exception must not leave oaDesign::open, since the opens
    // below are not guarded and it would fail the test.
    oakit::registerPcellEvaluator("failing", [](const oaDesign&, const oaParamArray&, oaDesign&) { throw oaException("no"); });
    // The two opens ask for different parameters, w=1 and w=2, so the second is not a repeat of
    // the first.
    oaParamArray one;
    one.append(oaParam("w", 1));
    oaParamArray two;
    two.append(oaParam("w", 2));

    oaTcl::oaTclPcellObserver::obj->disable();
    oaDesign::open(name("lib"), name("top"), name("layout"), one);
    EXPECT_TRUE(oakit::observerMessages().empty());
    oaTcl::oaTclPcellObserver::obj->enable();
    oaDesign::open(name("lib"), name("top"), name("layout"), two);
    // Exactly one message is expected, from the open with w=2; the one made while the observer was
    // disabled is not reported later.
    EXPECT_EQ(oakit::observerMessages(), std::vector<std::string>{"pcell evaluation of lib/top/layout failed: no"});
}
