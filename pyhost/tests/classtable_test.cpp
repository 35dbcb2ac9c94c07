// The fixed layout of the script-API table and the slot-use check that keeps
// every bound class on its own block.
#include "classtable.h"
#include "surface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using namespace pyscript;

// Walks the classes by index and carries the slot where the next block has to start. A gap or an
// overlap makes first differ from next, and the final comparison makes the last block end exactly
// at the table's end.
TEST(ScriptApiLayout, BlocksFollowTheHeaderWithoutGapOrOverlapInAsciiOrder)
{
    int next = kFirstBlockSlot;
    for (int n = 0; n < kHandleClassCount; ++n) {
        SCOPED_TRACE(handleClass(n).name);
        EXPECT_EQ(handleClass(n).first, next);
        EXPECT_LE(handleClass(n).first, handleClass(n).last);
        if (n > 0) {
            // Strictly less, so a name that occurs twice fails too.
            EXPECT_LT(std::strcmp(handleClass(n - 1).name, handleClass(n).name), 0);
        }
        // Classes without a deleter hold kNoSlot. Where there is one it lies inside the block but
        // is never its first slot.
        if (handleClass(n).deleter != kNoSlot) {
            EXPECT_GT(handleClass(n).deleter, handleClass(n).first);
            EXPECT_LE(handleClass(n).deleter, handleClass(n).last);
        }
        next = handleClass(n).last + 1;
    }
    EXPECT_EQ(next, kApiSlotCount);
}

TEST(ScriptApiLayout, CreationOrderNamesEveryClassOnceWithBasesFirst)
{
    // A set drops repeats, so a name listed twice would leave it smaller than the expected count.
    std::set<std::string> names(std::begin(kCreationOrder), std::end(kCreationOrder));
    EXPECT_EQ(names.size(), size_t(kModuleClassCount));
    for (const HandleClassInfo& info : kHandleClasses)
        EXPECT_TRUE(names.count(info.name)) << info.name;
    // Gives the index in kCreationOrder, or the index past the last entry when the name is absent.
    auto position = [](const char* name) {
        return std::find_if(std::begin(kCreationOrder), std::end(kCreationOrder),
                            [name](const char* entry) { return std::strcmp(entry, name) == 0; }) -
               std::begin(kCreationOrder);
    };
    // A base has to be registered before the class derived from it.
    EXPECT_LT(position("QPoint"), position("point"));
    EXPECT_LT(position("QRect"), position("rect"));
    EXPECT_EQ(position("layer"), 12);
    EXPECT_EQ(position("pythonEnv"), kModuleClassCount - 1);
}

namespace {

// A lastSlot of -1 stands for a form with a single slot; the reserved range below passes 999 to
// cover 998 and 999.
MemberForm form(const char* cls, const char* name, int slot, FormKind kind = FormKind::Method, int lastSlot = -1)
{
    return {cls, name, kind, slot, lastSlot, {}, {}};
}

// The console block is complete with slots 340 to 342. __bool__ has slot -1 and takes no place in
// the sequence.
std::vector<MemberForm> fullConsole()
{
    return {form("console", "__bool__", -1, FormKind::Bool), form("console", "a", 340), form("console", "b", 341),
            form("console", "c", 342)};
}

} // namespace

TEST(SlotUseCheck, FindsEachWayABlockCanGoWrong)
{
    struct Case {
        const char* name;
        std::vector<MemberForm> forms;
        const char* problem; // "" or a part of the expected message
    };
    // The check expects slots to rise by one in the order of the forms. With b missing, c arrives
    // with 342 where 341 is due; with x added at 341, b repeats 341 where 342 is due. The point
    // rows use slots 10 to 14, which lie in the header and not in a class block, and these must be
    // bound once each.
    const Case cases[] = {
        {"complete block", fullConsole(), ""},
        {"shell with __bool__ only", {form("layout", "__bool__", -1, FormKind::Bool)}, ""},
        {"missing member in the middle",
         {form("console", "a", 340), form("console", "c", 342)},
         "console.c uses slot 342 where slot 341 comes next"},
        {"extra member shifts the rest",
         {form("console", "a", 340), form("console", "x", 341), form("console", "b", 341), form("console", "c", 342)},
         "console.b uses slot 341 where slot 342 comes next"},
        {"last members missing", {form("console", "a", 340)}, "only up to slot 340"},
        {"slot of another class", {form("console", "a", 340), form("console", "b", 343)}, "does not belong to class console"},
        {"deleter in the wrong place",
         {form("stringList", "__init__", 1594, FormKind::Create), form("stringList", "x", 1595),
          form("stringList", "(deleter)", 1596, FormKind::Deleter)},
         "declares deleter slot 1596"},
        {"reserved range keeps the count",
         {form("macro", "a", 997), form("macro", "(reserved)", 998, FormKind::Reserved, 999)},
         ""},
        {"header slots of the class",
         {form("point", "length", 10), form("point", "d", 11), form("point", "l", 12), form("point", "a", 13),
          form("point", "m", 14)},
         ""},
        {"header slot of another class", {form("point", "length", 10), form("point", "x", 4)}, "does not belong to class point"},
        {"header slot left unbound",
         {form("point", "length", 10), form("point", "d", 11), form("point", "l", 12), form("point", "a", 13)},
         "does not bind its header slot 14"},
        {"header slot twice",
         {form("point", "length", 10), form("point", "again", 10), form("point", "d", 11), form("point", "l", 12),
          form("point", "a", 13), form("point", "m", 14)},
         "uses header slot 10 a second time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problems = checkSlotUse(c.forms);
        // The empty text needs its own branch: find("") succeeds in any string, so a complaint
        // about a correct block would go unnoticed.
        if (std::strlen(c.problem) == 0)
            EXPECT_EQ(problems, "");
        else
            EXPECT_NE(problems.find(c.problem), std::string::npos) << problems;
    }
}
