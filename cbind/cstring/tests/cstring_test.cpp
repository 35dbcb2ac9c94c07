/*
 * Loads the cbind_cstring plug-in and calls its functions through the host with macro values,
 * checking the registered signatures, the results and the bytes left in the buffers. The cases
 * centre on input that the C library leaves undefined or treats specially: null pointers, negative
 * lengths and overlapping ranges. Each test loads the bindings itself and stops at once if that
 * fails.
 */
#include "bindingtesting.h"

#include <cstring>

using namespace cbindtest;

namespace {

// The cast drops const, so a pointer to a const array may be passed only where the called function
// reads.
MacroValue pointer(const void* p)
{
    return MacroValue::pointer(const_cast<void*>(p));
}

TEST(CstringBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_cstring");
    ASSERT_TRUE(bindings);
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             {function("memcpy", 6, {6, 7, 2}), function("memmove", 6, {6, 7, 2}),
                              function("memset", 6, {6, 2, 2}), function("memcmp", 2, {7, 7, 2})}));
}

TEST(CstringBinding, CopiesAndFillsOnlyWithTwoPointersAndALength)
{
    auto bindings = loadBindings("cbind_cstring");
    ASSERT_TRUE(bindings);
    const char source[] = "source";
    // Copying 3 bytes of "source" over "target" leaves "sou" followed by "get". The memset value
    // 0x100 + 'x' keeps only its low byte, so two x's are written.
    const struct {
        const char* what;
        const char* function;
        bool nullTarget;
        MacroValue second;
        int length;
        const char* after; // the target's text afterwards
    } cases[] = {
        {"memcpy copies", "memcpy", false, pointer(source), 3, "souget"},
        {"memcpy from null", "memcpy", false, MacroValue::null(), 3, "target"},
        {"memcpy of length 0", "memcpy", false, pointer(source), 0, "target"},
        {"memcpy of negative length", "memcpy", false, pointer(source), -1, "target"},
        {"memcpy to null", "memcpy", true, pointer(source), 3, "target"},
        {"memmove copies", "memmove", false, pointer(source), 6, "source"},
        {"memmove from null", "memmove", false, MacroValue::null(), 6, "target"},
        {"memset with the low byte", "memset", false, MacroValue::integer(0x100 + 'x'), 2, "xxrget"},
        {"memset of negative length", "memset", false, MacroValue::integer('x'), -4, "target"},
        {"memset to null", "memset", true, MacroValue::integer('x'), 4, "target"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh array, so an earlier write cannot pass for this one's. With
        // nullTarget set the array is not handed over and must keep its text.
        char target[] = "target";
        const MacroValue targetValue = c.nullTarget ? MacroValue::null() : pointer(target);
        // The result must be the target that was passed in, null included, even when nothing was
        // written.
        EXPECT_TRUE(returns(bindings->host().callFunction(c.function, {targetValue, c.second, MacroValue::integer(c.length)}),
                            targetValue))
            << c.what;
        EXPECT_STREQ(target, c.after) << c.what;
    }
}

TEST(CstringBinding, MemmoveHandlesOverlap)
{
    auto bindings = loadBindings("cbind_cstring");
    ASSERT_TRUE(bindings);
    // Source bytes 0 to 3 and target bytes 1 to 4 share three bytes. A plain forward byte copy
    // would spread the first letter and leave "aaaaaf".
    char text[] = "abcdef";
    ASSERT_TRUE(bindings->host().callFunction("memmove", {pointer(text + 1), pointer(text), MacroValue::integer(4)}).ok);
    EXPECT_STREQ(text, "aabcdf");
}

TEST(CstringBinding, MemcmpAnswersNullPointersByItsRules)
{
    auto bindings = loadBindings("cbind_cstring");
    ASSERT_TRUE(bindings);
    const char abc[] = "abc", abd[] = "abd";
    const MacroValue null = MacroValue::null();
    // The C standard fixes only the sign of memcmp's result, so the unequal cases take their
    // expected value from the library instead of assuming 1 or -1.
    const struct {
        const char* what;
        MacroValue first, second;
        int length;
        int result;
    } cases[] = {
        {"length 0 with a null pointer", null, pointer(abc), 0, 0},
        {"negative length", pointer(abc), pointer(abd), -3, 0},
        {"null first", null, pointer(abc), 4, -1},
        {"null second", pointer(abc), null, 4, 1},
        {"both null", null, null, 4, 0},
        {"equal", pointer(abc), pointer(abc), 3, 0},
        {"first smaller", pointer(abc), pointer(abd), 3, std::memcmp(abc, abd, 3)},
        {"first larger", pointer(abd), pointer(abc), 3, std::memcmp(abd, abc, 3)},
        {"equal prefix", pointer(abc), pointer(abd), 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(returns(bindings->host().callFunction("memcmp", {c.first, c.second, MacroValue::integer(c.length)}),
                            MacroValue::integer(c.result)))
            << c.what;
}

} // namespace
