// The application classes of module Tessark (project, layout and its tools,
// text windows, console, process, macro, pythonEnv, the 3-D view) beyond what
// the surface shows: defaults and keywords reaching Korvane, overload choice,
// refused arguments, owned and borrowed results, class-wide properties, and
// the interpreter lock released during Korvane's long calls.
#include "pythontest.h"

#include "module.h"
#include "scriptapi.h"
#include "scriptrun.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

// A script's usual objects: a layout window with its tools, a text editor
// and its display, a 3-D window, and a string list, a point array and an element, all with
// labels that the recorded calls show.
struct CallCase {
    const char* code;
    const char* call; // the one call Korvane receives
};

struct SlotCase {
    const char* code;
    int slot; // the slot whose answer or wait the case is about
};

// The fixture first tells the recording table which objects to return and then lets a script fetch
// them through ordinary members, so the tests work on wrappers made in the same way as a user's.
class ApplicationClasses : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // These answers have to be in place before the script below runs, because each of its
        // lines asks the slot given here: 4 answers currentLayout(), 1666 answers te.drawing, 969
        // answers lay.booleanTool. The labels are what recorded calls print, as in "ptr lay".
        give(4, "layout", "lay");
        give(6, "textEdit", "te");
        give(1666, "textDisplay", "td");
        give(1147, "layout3d", "l3");
        give(969, "booleanHandler", "bh");
        give(977, "view3dModule", "v3");
        ASSERT_EQ(exec(QStringLiteral("lay = T.project.currentLayout()\n"
                                      "te = T.project.currentTextEditor()\n"
                                      "td = te.drawing\n"
                                      "l3 = T.project.getLayout3d(lay)\n"
                                      "bh = lay.booleanTool\n"
                                      "v3 = lay.view3dTool\n"
                                      "sl = T.stringList()\n")),
                  QString());
        // The point array and the element are wrapped directly and put into the script's
        // namespace, without a call to Korvane.
        ns["pa"] = pyscript::wrapHandle(31, table->objects().make(QStringLiteral("pointArray"), false, QStringLiteral("pa")), false);
        ns["el"] = pyscript::wrapHandle(14, table->objects().make(QStringLiteral("element"), false, QStringLiteral("el")), false);
        // Fetching the objects was recorded too. Clearing it here lets a test compare calls() from
        // its first line on, as the test of the class-wide properties does.
        clearCalls();
    }

    // Taking the array by reference keeps its length, so a test can pass a plain array and the
    // loop below still knows where it ends.
    template <size_t N>
    void expectOneCallEach(const CallCase (&cases)[N])
    {
        for (const CallCase& c : cases) {
            SCOPED_TRACE(c.code);
            // The cases share one script namespace and one record, so the record is emptied before
            // each of them. The comparison then demands exactly one call, and a case that calls
            // nothing or calls twice fails.
            clearCalls();
            EXPECT_EQ(exec(QString::fromLatin1(c.code)), QString());
            EXPECT_EQ(calls(), QStringList{QLatin1String(c.call)});
        }
    }

    // Makes pointer slot `slot` return Korvane's object `label` of class `cls`.
    void give(int slot, const char* cls, const char* label)
    {
        // The answer stays until another one is set for the slot, so repeated calls return the
        // same object.
        table->setResult(slot, static_cast<const void*>(table->objects().make(QLatin1String(cls), false, QLatin1String(label))));
    }
};

} // namespace

// The recorded call shows the full argument list, including what the script left out, so a changed
// default or a keyword that lands in the wrong place becomes visible.
TEST_F(ApplicationClasses, LeftOutArgumentsReachKorvaneAsTheirDefaults)
{
    // Near relatives have different defaults: getInteger sends 0 and getSize sends 1. In
    // getDouble, a third argument of 2 sets the value and leaves digits at 1, while digits=3
    // leaves the value at 0. The keywords lable and soucre are accepted exactly as written, and
    // scripts depend on that spelling.
    const CallCase cases[] = {
        {"lay.getText('c', 'l')", "slot 913 (ptr lay, QString \"c\", QString \"l\", QString \"\")"},
        {"lay.getText(value='v', lable='l', caption='c')", "slot 913 (ptr lay, QString \"c\", QString \"l\", QString \"v\")"},
        {"lay.getInteger('c', 'l')", "slot 915 (ptr lay, QString \"c\", QString \"l\", int 0)"},
        {"lay.getSize('c', 'l')", "slot 916 (ptr lay, QString \"c\", QString \"l\", int 1)"},
        {"lay.getLayer('l')", "slot 917 (ptr lay, QString \"l\", int 0)"},
        {"lay.getDouble('c', 'l')", "slot 918 (ptr lay, QString \"c\", QString \"l\", double 0, int 1)"},
        {"lay.getDouble('c', 'l', 2)", "slot 918 (ptr lay, QString \"c\", QString \"l\", double 2, int 1)"},
        {"lay.getDouble('c', 'l', digits=3)", "slot 918 (ptr lay, QString \"c\", QString \"l\", double 0, int 3)"},
        {"lay.getOpenFilename()", "slot 919 (ptr lay, QString \"\", QString \"\")"},
        {"lay.getOpenFilename(path='p')", "slot 919 (ptr lay, QString \"\", QString \"p\")"},
        {"lay.getSaveFilename('f')", "slot 920 (ptr lay, QString \"f\")"},
        {"lay.getDirectory()", "slot 921 (ptr lay, QString \"\")"},
        {"lay.getItem('c', 'l', ())", "slot 914 (ptr lay, QString \"c\", QString \"l\", QStringList [])"},
        {"lay.executeMacro('m.py')", "slot 9 (ptr lay, QString \"m.py\", QString \"\")"},
        {"lay.executeMacro(parameter='p', filename='m.py')", "slot 9 (ptr lay, QString \"m.py\", QString \"p\")"},
        {"T.project.getOpenTextEditor()", "slot 1143 (bool false)"},
        {"T.project.getOpenTextEditor(centralFirst=True)", "slot 1143 (bool true)"},
        {"te.needKorvane()", "slot 1654 (ptr te, bool false)"},
        {"te.needKorvane(None)", "slot 1654 (ptr te, bool false)"},
        {"te.needDrevanto(newOne=2)", "slot 1655 (ptr te, bool true)"},
        {"bh.boolOnLayer(1, 2, 3, 'or')", "slot 107 (ptr bh, int 1, int 2, int 3, QString \"or\", int 0, int 0, int 0)"},
        {"bh.boolOnLayer(layerA=1, layerB=2, layerResult=3, operation='and', border=5)",
         "slot 107 (ptr bh, int 1, int 2, int 3, QString \"and\", int 0, int 0, int 5)"},
        {"v3.extrude(1, 0, 100)", "slot 1675 (ptr v3, int 1, int 0, int 100, int -1)"},
        {"v3.extrudeCurved(1, pa)", "slot 1676 (ptr v3, int 1, ptr pa, int -1)"},
        {"v3.rotate(2)", "slot 1678 (ptr v3, int 2, double 360, int 0, int -1)"},
        {"v3.rotate(2, angle=90)", "slot 1678 (ptr v3, int 2, double 90, int 0, int -1)"},
        {"v3.deposit(3, 1, 50)", "slot 1681 (ptr v3, int 3, bool true, int 50, int -1, double 0)"},
        {"v3.depositFill(soucre=1, invert=False, toLevel=10)", "slot 1682 (ptr v3, int 1, bool false, int 10, int -1)"},
    };
    expectOneCallEach(cases);
}

// Where two forms take the same number of arguments, the type of the argument decides; where they
// differ in number, it is the presence of the extra argument that counts, not its content.
TEST_F(ApplicationClasses, OverloadsAreChosenByTheArgumentsThemselves)
{
    // True selects the int form of setShortcut and arrives as 1, because a Python bool is an int.
    // An empty list still counts as an argument, so runModule('pkg', []) reaches slot 1161 and not
    // 1160. T.QRect() starts as (0,0,-1,-1), so setRight(7) gives (0,0,7,-1).
    const CallCase cases[] = {
        {"lay.setShortcut('Ctrl+K', 'k')", "slot 948 (ptr lay, QString \"Ctrl+K\", QString \"k\")"},
        {"lay.setShortcut(b'Ctrl+K', 'k')", "slot 948 (ptr lay, QString \"Ctrl+K\", QString \"k\")"},
        {"lay.setShortcut(5, 'k')", "slot 949 (ptr lay, int 5, QString \"k\")"},
        {"lay.setShortcut(True, 'k')", "slot 949 (ptr lay, int 1, QString \"k\")"},
        {"bh.addA(pa)", "slot 99 (ptr bh, ptr pa)"},
        {"bh.addB(pa)", "slot 100 (ptr bh, ptr pa)"},
        {"r = T.rect(); r.set(1, 20, 30, 4); bh.addA(r)", "slot 103 (ptr bh, QRect (1,4,30,20))"},
        {"r = T.QRect(); r.setRight(7); bh.addB(r)", "slot 104 (ptr bh, QRect (0,0,7,-1))"},
        {"bh.addA(el)", "slot 105 (ptr bh, ptr el)"},
        {"bh.addB(el)", "slot 106 (ptr bh, ptr el)"},
        {"T.pythonEnv.runModule('pkg')", "slot 1160 (QString \"pkg\")"},
        {"T.pythonEnv.runModule('pkg', [])", "slot 1161 (QString \"pkg\", QStringList [])"},
        {"T.pythonEnv.runModule('pkg', ('-v', b'x'))", "slot 1161 (QString \"pkg\", QStringList [\"-v\", \"x\"])"},
        {"T.process.startPythonScript('s.py')", "slot 1128 (QString \"s.py\")"},
        {"T.process.startPythonScript('s.py', [])", "slot 1129 (QString \"s.py\", QStringList [])"},
        {"T.process.startPythonScript('s.py', ('a', 'b'))", "slot 1129 (QString \"s.py\", QStringList [\"a\", \"b\"])"},
    };
    expectOneCallEach(cases);
}

// A refusal must come before Korvane is entered, so each case checks the kind of error and also
// that the record stayed empty.
TEST_F(ApplicationClasses, ArgumentsThatMatchNoFormCallNothing)
{
    // Assigning to lay.drawing is an AttributeError, whereas te.drawing and l3.drawing can be
    // assigned and refuse None with a TypeError. A str is refused where a list of texts is wanted,
    // so 'abc' is not split into three entries. Some spellings matter as well: getText takes
    // lable= but not label=, and getBool refuses lable= too.
    struct Case {
        const char* code;
        const char* error;
    } const cases[] = {
        {"T.project.closeLayout(None)", "TypeError"},
        {"T.project.getSchematic(None)", "TypeError"},
        {"T.project.getSchematic(te)", "TypeError"},
        {"T.project.getOpenTextEditor(central=True)", "TypeError"},
        {"T.project()", "TypeError"},
        {"T.layout()", "TypeError"},
        {"lay.setShortcut(1.5, 'k')", "TypeError"},
        {"lay.setShortcut(None, 'k')", "TypeError"},
        {"lay.getBool(caption='c', lable='l')", "TypeError"},
        {"lay.getText(caption='c', label='l')", "TypeError"},
        {"lay.getDouble('c', 'l', 2.5, 1.0)", "TypeError"},
        {"lay.getItem('c', 'l', 'abc')", "TypeError"},
        {"lay.getItem('c', 'l', ['a', 1])", "TypeError"},
        {"lay.executeMacro()", "TypeError"},
        {"lay.setLayerSorting(2**31)", "TypeError"},
        {"lay.setSnapToGrid('yes')", "TypeError"},
        {"lay.addMacroMenuEntry('t', ['a'])", "TypeError"},
        {"lay.addMacroKey('a', 1, 'b', 'c')", "TypeError"},
        {"lay.backgroundTool = v3", "TypeError"},
        {"lay.view3dTool = None", "TypeError"},
        {"lay.drawing = None", "AttributeError"},
        {"del lay.filename", "AttributeError"},
        {"te.drawing = None", "TypeError"},
        {"te.needKorvane('yes')", "TypeError"},
        {"te.setFile(1.0)", "TypeError"},
        {"td.setText(None)", "TypeError"},
        {"l3.drawing = None", "TypeError"},
        {"l3.addFunctionKey(key=1, value=2)", "TypeError"},
        {"bh.addA(None)", "TypeError"},
        {"bh.addB(sl)", "TypeError"},
        {"bh.boolOnLayer(1, 2, 3)", "TypeError"},
        {"bh.mergeSelect(1.0)", "TypeError"},
        {"v3.depositFill(source=1, invert=False, toLevel=10)", "TypeError"},
        {"v3.extrudeCurved(1, None)", "TypeError"},
        {"v3.blockToModel(1, 2, 3)", "TypeError"},
        {"v3.extrude(1.5, 0, 10)", "TypeError"},
        {"T.console.openConsole('a', 'b', ['x'])", "TypeError"},
        {"T.console.send('a', b=1)", "TypeError"},
        {"T.process.execute('ls', None)", "TypeError"},
        {"T.process.externalTool('a', 'b', None, 'c')", "TypeError"},
        {"T.process.startPythonScript('s.py', 's')", "TypeError"},
        {"T.process.startPythonScript('s.py', sl)", "TypeError"},
        {"T.pythonEnv.runModule('pkg', 'abc')", "TypeError"},
        {"T.pythonEnv.runModule('pkg', [], [])", "TypeError"},
        {"T.macro.trigger(1)", "TypeError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Without this, a call recorded by one case would be held against the next one.
        clearCalls();
        EXPECT_EQ(exec(QString::fromLatin1(c.code)), QLatin1String(c.error));
        EXPECT_EQ(calls(), QStringList());
    }
}

// These members give the script an object of its own. The deleter has to be the one that belongs
// to the result's class, 1084 for the polygon and 1595 for the command-line parameters, so the
// slot is compared as well as the number of frees.
TEST_F(ApplicationClasses, ObjectsMadeForTheScriptAreFreedOnceThroughTheirOwnClass)
{
    struct Case {
        const char* code;
        int deleter;
    } const cases[] = {
        {"bh.getResultingPolygon()", 1084},
        {"T.process.getCommandlineParameter()", 1595},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Both %1 markers are replaced, so the member runs twice and the two results can be freed
        // one at a time.
        ASSERT_EQ(exec(QStringLiteral("a = %1\nb = %1").arg(QLatin1String(c.code))), QString());
        pyscript::HandleView a, b;
        ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("a")), &a));
        ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("b")), &b));
        EXPECT_TRUE(a.owned);
        EXPECT_EQ(pyscript::slotOf(a.deleter), c.deleter);
        EXPECT_NE(a.ptr, b.ptr) << "each call makes a new object";
        // Freeing a must leave b alone, and b is then freed by its own deletion, which rules out a
        // count shared between the two.
        ASSERT_EQ(exec(QStringLiteral("del a")), QString());
        EXPECT_EQ(table->objects().timesFreed(a.ptr), 1);
        EXPECT_EQ(table->objects().timesFreed(b.ptr), 0);
        ASSERT_EQ(exec(QStringLiteral("del b")), QString());
        EXPECT_EQ(table->objects().timesFreed(b.ptr), 1);
    }
}

// Windows and tools belong to Korvane, so their wrappers are borrowed: two calls that return one
// pointer give two unequal Python objects, and dropping them calls no slot.
TEST_F(ApplicationClasses, WindowsAndToolsStayKorvanesAndANullIsNone)
{
    const SlotCase cases[] = {
        {"T.project.currentLayout()", 4},
        {"T.project.newSchematic()", 1136},
        {"T.project.getOpenTextEditor()", 1143},
        {"T.project.getLayout3d(lay)", 1147},
        {"lay.drawing", 7},
        {"lay.showTextEditor()", 953},
        {"lay.backgroundTool", 965},
        {"lay.netlistTool", 975},
        {"te.drawing", 1666},
        {"l3.drawing", 995},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.code);
        // This replaces the answer set in SetUp for slots such as 4 and 1666. The names lay and te
        // keep the wrappers they already hold, so later cases can still use them.
        table->setResult(c.slot, static_cast<const void*>(table->objects().make(QStringLiteral("window"), false, QStringLiteral("w"))));
        ASSERT_EQ(exec(QStringLiteral("a = %1\nb = %1").arg(QLatin1String(c.code))), QString());
        EXPECT_TRUE(eval(QStringLiteral("bool(a) and a is not b and not a == b")).cast<bool>());
        pyscript::HandleView view;
        ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("a")), &view));
        EXPECT_FALSE(view.owned);
        clearCalls();
        ASSERT_EQ(exec(QStringLiteral("del a, b")), QString());
        // The collector is run in case a wrapper is part of a reference cycle, which would put off
        // its end beyond the del and hide a wrong free.
        py::module_::import("gc").attr("collect")();
        EXPECT_EQ(calls(), QStringList()) << "dropping a borrowed object calls nothing";

        table->setResult(c.slot, static_cast<const void*>(nullptr));
        EXPECT_TRUE(eval(QStringLiteral("%1 is None").arg(QLatin1String(c.code))).cast<bool>());
    }
}

// Assigning to an attribute of an ordinary Python class would just replace it, and no slot would
// be called. Here the assignment on the class itself must reach Korvane, and the recorded calls
// have no object pointer because the value belongs to the whole class.
TEST_F(ApplicationClasses, ClassWidePropertiesAskKorvaneEachTime)
{
    // A bool parameter takes 1 as true and None as false, so two assignments to debug give two
    // different calls to slot 984.
    ASSERT_EQ(exec(QStringLiteral("T.layout.debug = 1\nT.layout.debug = None\nT.project.defaultGui = False")), QString());
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 984 (bool true)"), QStringLiteral("slot 984 (bool false)"),
                                    QStringLiteral("slot 1150 (bool false)")}));
    clearCalls();
    table->setResult(983, false);
    table->setResult(1149, true);
    EXPECT_FALSE(eval(QStringLiteral("T.layout.debug")).cast<bool>());
    // Reading through an instance asks the same slot 983, again without a pointer. The three reads
    // must leave three calls in the record, which shows that no value is kept on the Python side.
    EXPECT_FALSE(eval(QStringLiteral("lay.debug")).cast<bool>());
    EXPECT_TRUE(eval(QStringLiteral("T.project.defaultGui")).cast<bool>());
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 983 ()"), QStringLiteral("slot 983 ()"), QStringLiteral("slot 1149 ()")}));
    EXPECT_EQ(exec(QStringLiteral("T.layout.debug = 'yes'")), QStringLiteral("TypeError"));
}

namespace {

// Python code run on a thread of its own while Korvane's slot waits for it,
// as Korvane would when a dialog or a macro hands work to a Python thread.
// The slot waits a bounded time, so a member that keeps the interpreter lock
// makes the flag false instead of hanging the test.
class PythonOnAnotherThread {
public:
    // In the slot: starts the thread and waits until its code ran or the bound passed.
    void runAndWait()
    {
        // The new thread stops at gil_scoped_acquire until the thread in the slot has given up the
        // interpreter lock. If the member still holds it, the sum, 45 for the numbers 0 to 9, is
        // not computed before the bound passes.
        m_thread = std::thread([this] {
            py::gil_scoped_acquire gil;
            const bool ran = py::eval("sum(range(10))").cast<int>() == 45;
            // The flag is set under the mutex that the waiting side uses, so the waiter can't miss
            // the change between testing the flag and going to sleep.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ran = ran;
            m_done.notify_all();
        });
        // The wait releases this mutex while it sleeps, which lets the other thread set its flag.
        // The predicate is tested first, so a thread that is already done costs no waiting, and a
        // wake-up without a result is ignored.
        std::unique_lock<std::mutex> lock(m_mutex);
        // Far beyond the time a free lock takes to change hands.
        m_ranWhileSlotWaited = m_done.wait_for(lock, std::chrono::seconds(30), [this] { return m_ran; });
    }
    // After the member returned: lets the thread finish with the lock released.
    void join()
    {
        // The thread was not started if the slot was not reached, for example because the script
        // failed earlier.
        if (!m_thread.joinable())
            return;
        // After a timed-out wait the thread may still be waiting for the interpreter lock. Joining
        // it while holding that lock would block both threads for good. The caller must hold the
        // lock here, since gil_scoped_release gives it up and takes it back afterwards.
        py::gil_scoped_release unlocked;
        m_thread.join();
    }
    bool ranWhileSlotWaited() const { return m_ranWhileSlotWaited; }

private:
    // Destroying a std::thread that is still joinable ends the program, so join() has to be called
    // before the object goes away.
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_done;
    // Shared between the two threads and guarded by m_mutex.
    bool m_ran = false;
    // Written in the slot and read after the member has returned, both on the thread that runs the
    // script.
    bool m_ranWhileSlotWaited = false;
};

} // namespace

// Each case is a member whose slot may take long, such as a dialog or a child process. The
// observer runs inside the slot and starts a Python thread there, which can finish in time only if
// the member released the interpreter lock around the call.
TEST_F(ApplicationClasses, LongCallsLetOtherPythonThreadsRunWhileKorvaneWorks)
{
    const SlotCase cases[] = {
        {"lay.getBool('c', 'l')", 912},
        {"lay.getText('c', 'l')", 913},
        {"lay.getItem('c', 'l', ['a'])", 914},
        {"lay.getInteger('c', 'l')", 915},
        {"lay.getSize('c', 'l')", 916},
        {"lay.getLayer('l')", 917},
        {"lay.getDouble('c', 'l')", 918},
        {"lay.getOpenFilename()", 919},
        {"lay.getSaveFilename()", 920},
        {"lay.getDirectory()", 921},
        {"lay.macroPause()", 961},
        {"lay.executeMacro('m.py')", 9},
        {"T.pythonEnv.pipInstall('pkg')", 1157},
        {"T.pythonEnv.pipUninstall('pkg')", 1158},
        {"T.pythonEnv.pipList()", 1159},
        {"T.pythonEnv.runModule('pkg')", 1160},
        {"T.pythonEnv.runModule('pkg', ['-v'])", 1161},
        {"T.process.execute('ls', sl)", 1116},
        {"T.process.executeTcl('puts a')", 1117},
        {"T.process.externalTool('t', 'd', sl, 'x')", 1121},
        {"T.process.startPythonScript('s.py')", 1128},
        {"T.process.startPythonScript('s.py', ['a'])", 1129},
        {"T.process.startTclScript('s.tcl')", 1130},
    };
    for (const SlotCase& c : cases) {
        SCOPED_TRACE(c.code);
        // A new object for each case, because its thread and its flags serve a single run.
        PythonOnAnotherThread other;
        // The observer sees every recorded call, so the slot is compared first. Starting the
        // thread twice would assign to a std::thread that is still joinable, which ends the
        // program.
        table->setObserver([&](const pyapi::Call& call) {
            if (call.slot == c.slot)
                other.runAndWait();
        });
        const QString error = exec(QString::fromLatin1(c.code));
        // The observer holds a reference to other, which ends with this round, so it is removed
        // before the next one.
        table->setObserver(nullptr);
        other.join();
        EXPECT_EQ(error, QString());
        EXPECT_TRUE(other.ranWhileSlotWaited()) << "the member kept the interpreter lock while Korvane worked";
    }
}

// The inner script is started from within the slot of the outer one, and both must finish: the
// inner output is collected in its own outcome, and the outer assignment to answer still takes
// place.
TEST_F(ApplicationClasses, AScriptKorvaneRunsDuringALongCallRunsOnTheSameThread)
{
    // startPythonScript: Korvane runs the script through the plug-in on the
    // thread that waits in the slot, which takes the lock back for the run.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inner = dir.filePath(QStringLiteral("inner.py"));
    QFile file(inner);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("print('inner', sum(range(4)))\n");
    // QFile buffers what is written, so closing the file makes sure that the text is on disk
    // before the inner run reads it.
    file.close();

    pyscript::ScriptOutcome outcome;
    table->setObserver([&](const pyapi::Call& call) {
        // Slot 1128 is the form of startPythonScript without arguments. The nested run happens
        // before the slot returns, while the outer exec is still under way.
        if (call.slot == 1128)
            outcome = pyscript::executeScriptFile(inner);
    });
    const QString error = exec(QStringLiteral("answer = T.process.startPythonScript('inner.py')"));
    table->setObserver(nullptr);
    EXPECT_EQ(error, QString());
    // The numbers 0 to 3 add up to 6, so the text proves that the inner file was executed and not
    // just opened.
    EXPECT_EQ(outcome.output, QStringLiteral("inner 6\n"));
    EXPECT_EQ(outcome.exitCode, 0);
    // For a text result the recording table answers "r" and the slot number, so "r1128" shows that
    // the outer call got its own result back after the nested run.
    EXPECT_EQ(eval(QStringLiteral("answer")).cast<std::string>(), "r1128");
}
