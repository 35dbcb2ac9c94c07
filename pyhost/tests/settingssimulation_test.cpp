// Settings and simulation classes (setup, ngspice, plotData): what the surface
// rows cannot show — static members without an object pointer, the conversions
// of assigned settings, lists made for the script freed once each, and the
// interpreter lock released while a simulation keeps Korvane busy.
#include "pythontest.h"

#include <pybind11/pybind11.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

class Settings : public ScriptTest {};
class Simulation : public ScriptTest {};

} // namespace

// Reads, writes and calls members of setup both through the class and through an instance. The
// empty parentheses after slots 1291 and 1288 are the point: no object pointer reaches Korvane
// either way.
TEST_F(Settings, StaticMembersCallTheirSlotsWithoutAnObject)
{
    // exec gives an empty string when the code ran, or the name of the exception type it raised.
    // The colour arguments 300 and -1 are out of the usual 0 to 255 range on purpose: they must
    // arrive as given, without clamping.
    ASSERT_EQ(exec(QStringLiteral("a = T.setup.mouseView; s = T.setup(); b = s.mouseView; s.mouseView = 4; "
                                  "T.setup.setGridColor(300, -1, 0); v1 = T.setup.version(); v2 = s.version()")),
              QString());
    // The second entry, 1249, comes from T.setup() itself; each other entry is one member access,
    // in the order of the script.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 1291 ()"), QStringLiteral("slot 1249 ()"), QStringLiteral("slot 1291 ()"),
                                    QStringLiteral("slot 1292 (int 4)"), QStringLiteral("slot 1253 (int 300, int -1, int 0)"),
                                    QStringLiteral("slot 1288 ()"), QStringLiteral("slot 1288 ()")}));
    // With no result set, the recording table answers from the slot number, so an int slot gives
    // 1291 and a string slot gives 'r1288'. Equal values therefore show that both spellings
    // reached the same slot.
    EXPECT_TRUE(eval(QStringLiteral("a == b == 1291 and v1 == v2 == 'r1288'")).cast<bool>());
    EXPECT_EQ(exec(QStringLiteral("T.setup.dataGet(key='a')")), QStringLiteral("TypeError"));
    EXPECT_EQ(exec(QStringLiteral("T.setup.netListImportVhdlupperNames")), QStringLiteral("AttributeError"));
}

// Each row pairs an assignment with the one slot call it must cause; an empty second string stands
// for an assignment that must reach no slot.
TEST_F(Settings, AssignedValuesConvertByTheSettingsKind)
{
    // The int rows sit on the edge of 32 bits: -2**31 is the lowest value that fits, while 2**31
    // is one above the highest, 2147483647. Kinds differ in what they accept: an int setting takes
    // True as 1 but no float, a double takes an int, and a bool takes None and 0 as false but no
    // string. Bytes are read as UTF-8, so c3 a9 becomes one character. A plain string is not taken
    // as a list of strings, although Python could iterate over it.
    checkReaches({
        {"T.setup.gdsMaxPoints = 600", "slot 1418 (int 600)"},
        {"T.setup.gdsMaxPoints = True", "slot 1418 (int 1)"},
        {"T.setup.gdsMaxPoints = -2**31", "slot 1418 (int -2147483648)"},
        {"T.setup.gdsMaxPoints = 2**31", ""},
        {"T.setup.pixelColorBits = 8.0", ""},
        {"T.setup.dxfUnits = 1", "slot 1352 (double 1)"},
        {"T.setup.stlUnits = 'mm'", ""},
        {"T.setup.gdsPad2048 = None", "slot 1422 (bool false)"},
        {"T.setup.oasisSaveCBlock = 0", "slot 1368 (bool false)"},
        {"T.setup.showGrid = 'yes'", ""},
        {"T.setup.font = b'caf\\xc3\\xa9'", "slot 1304 (QString \"caf\u00e9\")"},
        {"T.setup.font = None", ""},
        {"T.setup.gdsChecksum = 5", ""},
        {"T.setup.autostartMacroTrigger = ('open', 'save')", "slot 1540 (QStringList [\"open\", \"save\"])"},
        {"T.setup.macroPath = []", "slot 1536 (QStringList [])"},
        {"T.setup.macroPath = 'one'", ""},
        {"T.setup.macroPath = ['a', 1]", ""},
        {"T.setup.model3dPath = ['a']", ""},
        {"T.setup.model3dPath = None", ""},
    });
}

TEST_F(Settings, ListsMadeForTheScriptAreNewOnEachReadAndFreedOnce)
{
    // Two reads give two owning lists; appending calls no setter; assigning back passes the pointer and keeps the list.
    ASSERT_EQ(exec(QStringLiteral("a = T.setup.callbackPath; b = T.setup.callbackPath; a.append('x'); "
                                  "T.setup.callbackPath = a; same = a is b")),
              QString());
    EXPECT_FALSE(eval(QStringLiteral("same")).cast<bool>());
    // The append shows up as a call on stringList#1 alone. Slot 1392, the setter, appears only for
    // the explicit assignment, and it receives the same pointer rather than a copy.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 1391 ()"), QStringLiteral("slot 1391 ()"),
                                    QStringLiteral("slot 1596 (ptr stringList#1, QString \"x\")"),
                                    QStringLiteral("slot 1392 (ptr stringList#1)")}));
    // Forgets the calls so far, so that the next comparison holds nothing but the frees.
    clearCalls();
    // Assigning list a to the setting did not hand it over: the script still owns it, and its
    // deleter runs here. The expected order, #1 before #2, relies on Python freeing an object as
    // soon as its last reference goes.
    ASSERT_EQ(exec(QStringLiteral("del a; del b")), QString());
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 1595 (ptr stringList#1)"), QStringLiteral("slot 1595 (ptr stringList#2)")}));

    // A null list from Korvane must read as None instead of a wrapper around nothing, for
    // properties and for static methods alike.
    for (int slot : {1391, 1393, 1457, 1459, 1268, 1280})
        table->setResult(slot, static_cast<const void*>(nullptr));
    EXPECT_TRUE(eval(QStringLiteral("(T.setup.callbackPath, T.setup.model3dPath, T.setup.defSpecialnets, T.setup.defExtraLibs, "
                                    "T.setup.netlistFormats(), T.setup.getNetlistNotUseDatatype()) == (None,) * 6"))
                    .cast<bool>());
    // The null result set above for the datatype list must not last into the next step, which
    // needs a real list to free.
    renew();
    ASSERT_EQ(exec(QStringLiteral("d = T.setup.getNetlistNotUseDatatype(); del d")), QString());
    // An int list has a deleter of its own, slot 833, where the string lists above went through
    // 1595.
    EXPECT_EQ(calls().last(), QStringLiteral("slot 833 (ptr intList#1)"));
}

// Runs the same two steps for both classes: a normal object is created and freed exactly once, and
// one whose creation gave null is neither used nor freed.
TEST_F(Simulation, ObjectsMadeByTheScriptFreeOnceAndNullOnesNever)
{
    struct MadeCase {
        const char* cls;
        int createSlot;
        const char* freed;
    };
    // The freed text is the full transcript entry of the deleter, so it checks the slot and also
    // that the pointer is the object just created.
    for (const MadeCase& c : {MadeCase{"ngspice", 1045, "slot 1046 (ptr ngspice#1)"}, MadeCase{"plotData", 1059, "slot 1060 (ptr plotData#1)"}}) {
        SCOPED_TRACE(c.cls);
        renew();
        ASSERT_EQ(exec(QStringLiteral("o = T.%1(); del o").arg(QLatin1String(c.cls))), QString());
        EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot %1 ()").arg(c.createSlot), QString::fromLatin1(c.freed)}));

        renew();
        // Makes the constructor's slot answer null. The Python object still comes into being, but
        // it is false in a bool test.
        table->setResult(c.createSlot, static_cast<const void*>(nullptr));
        ASSERT_EQ(exec(QStringLiteral("o = T.%1(); alive = bool(o)").arg(QLatin1String(c.cls))), QString());
        EXPECT_FALSE(eval(QStringLiteral("alive")).cast<bool>());
        // The conditional expression picks a method that the class at hand has, so that one line
        // serves both cases. On a null object it must raise before any slot is called.
        EXPECT_EQ(exec(QStringLiteral("o.setError('x') if isinstance(o, T.plotData) else o.run()")), QStringLiteral("RuntimeError"));
        ASSERT_EQ(exec(QStringLiteral("del o")), QString());
        // Creation is the only call on record: neither the refused method nor the del reached
        // Korvane.
        EXPECT_EQ(calls(), QStringList{QStringLiteral("slot %1 ()").arg(c.createSlot)});
    }
}

// Deleting the simulation first shows that its results, and the data taken from them, are objects
// the script owns in their own right.
TEST_F(Simulation, ResultsAndItemDataAreOwnedByTheScript)
{
    ASSERT_EQ(exec(QStringLiteral("s = T.ngspice(); p1 = s.results(); p2 = s.results(); d = p1.itemData(3); del s")), QString());
    EXPECT_TRUE(eval(QStringLiteral("p1 is not p2 and bool(p1) and bool(d)")).cast<bool>());
    clearCalls();
    ASSERT_EQ(exec(QStringLiteral("del d; del p1; del p2")), QString());
    // Objects are numbered across classes in order of creation: ngspice is #1, the two results are
    // #2 and #3, and the item data is #4. The free of #1 is missing here because del s ran before
    // clearCalls.
    EXPECT_EQ(calls(), (QStringList{QStringLiteral("slot 344 (ptr doubleList#4)"), QStringLiteral("slot 1060 (ptr plotData#2)"),
                                    QStringLiteral("slot 1060 (ptr plotData#3)")}));
    table->setResult(1058, static_cast<const void*>(nullptr));
    table->setResult(1081, static_cast<const void*>(nullptr));
    EXPECT_TRUE(eval(QStringLiteral("T.ngspice().results() is None and T.plotData().itemData(0) is None")).cast<bool>());
    EXPECT_EQ(exec(QStringLiteral("T.plotData().writeData('a', 'b', None)")), QStringLiteral("TypeError"));
}

namespace {

// Stand-in for a long Korvane call: while it runs, another thread runs Python
// code and the call waits for it (as Korvane may wait on a thread that needs
// the interpreter). It records whether that thread got the interpreter lock
// within a generous bound; afterwards the thread always finishes.
std::atomic<bool> g_otherThreadRan{false};
// Global because the thread outlives the slot function that starts it. It must be joined before
// the next case assigns a new thread, since assigning over a joinable std::thread ends the
// program.
std::thread g_otherThread;

void waitForPythonOnAnotherThread()
{
    // The promise moves into the thread, so setting it stays valid even when the wait below has
    // timed out and this function has returned.
    std::promise<void> ran;
    std::future<void> done = ran.get_future();
    g_otherThread = std::thread([promise = std::move(ran)]() mutable {
        py::gil_scoped_acquire gil;
        py::exec("import threading");
        promise.set_value();
    });
    // The bound turns a lock that is never released into a false flag after 20 seconds instead of
    // a deadlock. The other thread then gets the lock later and still runs to its end.
    g_otherThreadRan = done.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

bool longRunBool(void*)
{
    waitForPythonOnAnotherThread();
    return true;
}
void longReadSource(void*)
{
    waitForPythonOnAnotherThread();
}
void longWriteData(void*, QString, QString, void*)
{
    waitForPythonOnAnotherThread();
}

} // namespace

TEST_F(Simulation, LongCallsLetOtherPythonThreadsRun)
{
    struct LongCase {
        int slot;
        // Held as an untyped pointer, so the compiler cannot check it: each function's parameters
        // and result must match what the module calls that slot with.
        void* function;
        const char* call;
    };
    const LongCase cases[] = {
        {1052, reinterpret_cast<void*>(&longRunBool), "T.ngspice().run()"},
        {1071, reinterpret_cast<void*>(&longReadSource), "T.plotData().readSource()"},
        {1073, reinterpret_cast<void*>(&longWriteData), "T.plotData().writeData('out.raw', 'raw', T.intList())"},
    };
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.call);
        // The flag is shared by all cases, so a success of the previous one must not carry over.
        g_otherThreadRan = false;
        table->setSlot(c.slot, c.function);
        EXPECT_EQ(exec(QString::fromLatin1(c.call)), QString());
        {
            // This thread holds the interpreter lock again after exec, and the other one may still
            // need it to finish. Joining without releasing it could wait forever. The lock is
            // taken back at the end of the block.
            py::gil_scoped_release letItFinish;
            g_otherThread.join();
        }
        EXPECT_TRUE(g_otherThreadRan) << "the interpreter lock was held through the call";
    }
}
