// Handles: owned objects are freed exactly once through the deleter of their
// own class, borrowed ones never; the table is read at each call.
#include "pythontest.h"

#include "binding.h"
#include "module.h"
#include "scriptapi.h"

#include <array>
#include <cstring>

using pytest::ScriptTest;
namespace py = pybind11;

namespace {

// These counters are process-wide and nothing resets them, so an expected count of 1 or 0 holds
// only while a single test puts the replacement functions in force.
int g_otherSizeCalls = 0;
int otherSize(void*)
{
    ++g_otherSizeCalls;
    return 99;
}

int g_otherDeleterCalls = 0;
void otherDeleter(void*)
{
    ++g_otherDeleterCalls;
}

// A copy of the recording table with some slots replaced.
std::array<const void*, pyapi::kSlotCount> copyOf(const pyapi::RecordingTable& table)
{
    // The copy covers all kSlotCount pointers, so slots that are not replaced still reach the
    // recording functions, and changing the copy leaves the recording table as it was.
    std::array<const void*, pyapi::kSlotCount> copy{};
    std::memcpy(copy.data(), table.table(), sizeof(const void*) * copy.size());
    return copy;
}

class ScriptHandles : public ScriptTest {};

} // namespace

TEST_F(ScriptHandles, DroppingAnOwnedObjectFreesItOnceThroughItsClassDeleter)
{
    for (const char* cls : {"doubleList", "intList", "stringList", "pointArray", "strans"}) {
        SCOPED_TRACE(cls);
        renew();
        // Two names hold the one object, so that dropping the first must not free it. exec() gives
        // an empty string on success and the exception's type name when the script raises.
        ASSERT_EQ(exec(QStringLiteral("x = T.%1(); y = x").arg(QLatin1String(cls))), QString());
        pyscript::HandleView view;
        // The result of eval() is a temporary, gone before the next statement, so x and y stay the
        // only references. After the object is freed, view.ptr serves only as a key to look up the
        // count.
        ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("x")), &view));
        EXPECT_TRUE(view.owned);
        EXPECT_EQ(pyscript::slotOf(view.deleter), pyscript::handleClass(view.classIndex).deleter);
        ASSERT_EQ(exec(QStringLiteral("del x")), QString());
        EXPECT_EQ(table->objects().timesFreed(view.ptr), 0) << "still referenced by y";
        ASSERT_EQ(exec(QStringLiteral("del y")), QString());
        EXPECT_EQ(table->objects().timesFreed(view.ptr), 1);
    }
}

TEST_F(ScriptHandles, ANullFromTheCreateSlotMakesAFalseObjectThatFreesNothing)
{
    table->setResult(1594, static_cast<const void*>(nullptr));
    ASSERT_EQ(exec(QStringLiteral("sl = T.stringList()")), QString());
    EXPECT_FALSE(eval(QStringLiteral("bool(sl)")).cast<bool>());
    // Forgetting the create call here means that whatever calls() holds next can come only from
    // the del.
    clearCalls();
    ASSERT_EQ(exec(QStringLiteral("del sl")), QString());
    EXPECT_EQ(calls(), QStringList());
    // A member of the null object never hands Korvane a null object pointer.
    ASSERT_EQ(exec(QStringLiteral("sl = T.stringList()")), QString());
    clearCalls();
    for (const char* call : {"sl.clear()", "sl.append('a')", "sl.size()"}) {
        SCOPED_TRACE(call);
        EXPECT_EQ(exec(QString::fromLatin1(call)), QStringLiteral("RuntimeError"));
    }
    // An empty record shows that the null check comes before the slot is called, not after.
    EXPECT_EQ(calls(), QStringList());
    // exec() reports only the exception's type, so the script keeps the text itself. It needs a
    // second name because Python unbinds e when the except block ends.
    ASSERT_EQ(exec(QStringLiteral("try:\n    sl.size()\nexcept RuntimeError as e:\n    message = str(e)")), QString());
    EXPECT_EQ(eval(QStringLiteral("message")).cast<std::string>(),
              "the stringList object is null: Korvane did not create it");
}

TEST_F(ScriptHandles, AnEmptyListIsTrueAndAnEmptyDeleterSlotFreesNothing)
{
    // The slot must be emptied before the object is made, since the deleter is read at creation;
    // emptying it afterwards would still let the del free the object.
    table->setSlot(1595, nullptr);
    ASSERT_EQ(exec(QStringLiteral("sl = T.stringList()")), QString());
    // Truth follows the pointer and not the length, unlike a Python list, where an empty one is
    // false.
    EXPECT_TRUE(eval(QStringLiteral("bool(sl)")).cast<bool>());
    clearCalls();
    ASSERT_EQ(exec(QStringLiteral("del sl")), QString());
    EXPECT_EQ(calls(), QStringList());
    EXPECT_EQ(table->objects().unfreed().size(), 1);
}

TEST_F(ScriptHandles, OwnedResultsUseTheResultClassDeleterAndBorrowedOnesFreeNothing)
{
    void* list = table->objects().make(QStringLiteral("stringList"), true, QStringLiteral("made"));
    void* kept = table->objects().make(QStringLiteral("stringList"), false, QStringLiteral("kept"));
    // 43 is the class index of stringList, as the type check in the script confirms. A null result
    // becomes None here, whereas the constructor turns a null into a false object.
    ns["owned"] = py::cpp_function([list] { return pyscript::wrapOwned<43>(list); });
    ns["borrowed"] = py::cpp_function([kept] { return pyscript::wrapBorrowed<43>(kept); });
    ns["none"] = py::cpp_function([] { return pyscript::wrapOwned<43>(nullptr); });
    ASSERT_EQ(exec(QStringLiteral("a = owned(); b = borrowed(); c = borrowed()\n"
                                  "assert type(a) is T.stringList and b is not c and none() is None")),
              QString());
    ASSERT_EQ(exec(QStringLiteral("del a, b, c")), QString());
    EXPECT_EQ(table->objects().timesFreed(list), 1);
    EXPECT_EQ(table->objects().timesFreed(kept), 0);
    // Three objects are dropped but one call is recorded: b and c share the kept pointer and
    // neither owns it.
    EXPECT_EQ(calls(), QStringList{QStringLiteral("slot 1595 (ptr made)")});
}

TEST_F(ScriptHandles, GeneratorResultsOwnTheirArrayOrAreNone)
{
    ASSERT_EQ(exec(QStringLiteral("pa = T.pointArray(); s = pa.BSpline(); c = T.pointArray.circle(T.point(), 1, 1.0)")),
              QString());
    pyscript::HandleView view;
    ASSERT_TRUE(pyscript::inspectHandle(eval(QStringLiteral("c")), &view));
    EXPECT_TRUE(view.owned);
    EXPECT_EQ(pyscript::slotOf(view.deleter), 1084);
    // Both generators give None from here on, while s and c, made earlier, keep their arrays until
    // dropAll().
    table->setResult(1109, static_cast<const void*>(nullptr));
    table->setResult(1106, static_cast<const void*>(nullptr));
    EXPECT_TRUE(eval(QStringLiteral("T.pointArray.circle(T.point(), 1, 1.0) is None and pa.BSpline() is None")).cast<bool>());
    dropAll();
    EXPECT_EQ(table->objects().unfreed(), QStringList());
}

TEST_F(ScriptHandles, EveryCallReadsTheTableInForceButADeleterIsTheOneReadAtCreation)
{
    ASSERT_EQ(exec(QStringLiteral("sl = T.stringList()")), QString());
    auto replaced = copyOf(*table);
    replaced[1606] = reinterpret_cast<const void*>(&otherSize);
    replaced[1595] = reinterpret_cast<const void*>(&otherDeleter);
    pyscript::setApi(replaced.data());
    // sl was created under the recording table, yet its size comes from the replacement: the slot
    // is looked up at the call.
    EXPECT_EQ(eval(QStringLiteral("sl.size()")).cast<int>(), 99);
    EXPECT_EQ(g_otherSizeCalls, 1);
    ASSERT_EQ(exec(QStringLiteral("del sl")), QString());
    EXPECT_EQ(g_otherDeleterCalls, 0);
    EXPECT_EQ(table->objects().unfreed(), QStringList()) << "freed through the deleter read at creation";
    // The replaced array is local to this test, so the recording table goes back in force before
    // the array is destroyed.
    pyscript::setApi(table->table());
}

TEST_F(ScriptHandles, WithoutATableOrASlotAMemberRaisesRuntimeError)
{
    ASSERT_EQ(exec(QStringLiteral("sl = T.stringList()")), QString());
    pyscript::setApi(nullptr);
    EXPECT_EQ(exec(QStringLiteral("sl.size()")), QStringLiteral("RuntimeError"));
    EXPECT_EQ(exec(QStringLiteral("T.strans()")), QStringLiteral("RuntimeError"));
    EXPECT_EQ(exec(QStringLiteral("T.point(1, 2).length()")), QStringLiteral("RuntimeError"));
    pyscript::setApi(table->table());
    // With a table in force again, one empty slot is enough to raise, and the message names that
    // slot.
    table->setSlot(1606, nullptr);
    ASSERT_EQ(exec(QStringLiteral("try:\n    sl.size()\nexcept RuntimeError as e:\n    message = str(e)\n")), QString());
    EXPECT_EQ(eval(QStringLiteral("message")).cast<std::string>(), "Korvane's script API has no function in slot 1606");
}

TEST_F(ScriptHandles, TwoObjectsForOneKorvaneObjectAreDistinct)
{
    void* kept = table->objects().make(QStringLiteral("strans"), false);
    ns["a"] = pyscript::wrapHandle(42, kept, false);
    ns["b"] = pyscript::wrapHandle(42, kept, false);
    EXPECT_TRUE(eval(QStringLiteral("a is not b and a != b and bool(a)")).cast<bool>());
    // wrapHandle() keeps a null as a false object, where wrapOwned() would give None.
    ns["n"] = pyscript::wrapHandle(42, nullptr, false);
    EXPECT_FALSE(eval(QStringLiteral("bool(n)")).cast<bool>());
}
