/*
 * Checks the ctype binding through the host: its registered table, how arguments outside 0 to 255
 * are reduced, and the class functions' answers for each byte value. Expected classes come from
 * the C library itself, so no character table is written out here.
 */
#include "bindingtesting.h"

#include <cctype>

using namespace cbindtest;

namespace {

// Pairs each registered name with the library function that supplies its expected answers; tolower
// and toupper are absent because they map instead of classify.
const struct {
    const char* name;
    int (*classify)(int);
} classes[] = {
    {"isalnum", std::isalnum}, {"isalpha", std::isalpha}, {"iscntrl", std::iscntrl}, {"isdigit", std::isdigit},
    {"isgraph", std::isgraph}, {"islower", std::islower}, {"isprint", std::isprint}, {"ispunct", std::ispunct},
    {"isspace", std::isspace}, {"isupper", std::isupper}, {"isxdigit", std::isxdigit},
};

TEST(CtypeBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_ctype");
    ASSERT_TRUE(bindings);
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             functions({"isalnum", "isalpha", "iscntrl", "isdigit", "isgraph", "islower", "isprint",
                                        "ispunct", "isspace", "isupper", "isxdigit", "tolower", "toupper"},
                                       2, {2})));
}

TEST(CtypeBinding, NormalisesTheArgumentBeforeTheCLibrarySeesIt)
{
    auto bindings = loadBindings("cbind_ctype");
    ASSERT_TRUE(bindings);
    // The low 8 bits decide for positive arguments: 321 and 577 both reduce to 65, and 353 reduces
    // to 97, which maps to 65. Masking -1 would give 255, so negative values must skip that step.
    const struct {
        const char* function;
        int argument;
        int result;
    } cases[] = {
        {"isalpha", 321, 1},   // tests 65, the letter A
        {"isupper", 65 + 512, 1},
        {"isdigit", -1, 0},    // EOF
        {"toupper", -1, -1},
        {"isspace", 32, 1},    // exactly 1, not the library's mask
        {"tolower", 65, 97},
        {"toupper", 97 + 256, 65},
        // Negative values other than EOF are in no class and map to
        // themselves; they never index the library's tables.
        {"isalpha", -5, 0},
        {"isprint", -1000000, 0},
        {"toupper", -200, -200},
        {"tolower", -97, -97},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(returns(bindings->host().callFunction(c.function, {MacroValue::integer(c.argument)}),
                            MacroValue::integer(c.result)))
            << c.function << "(" << c.argument << ")";
}

TEST(CtypeBinding, ClassesAreExactlyOneOrZeroForEveryByte)
{
    auto bindings = loadBindings("cbind_ctype");
    ASSERT_TRUE(bindings);
    for (const auto& c : classes) {
        for (int byte = 0; byte < 256; ++byte) {
            // The library may return any nonzero value for a match, so it is reduced to 1 before
            // comparing.
            const int expected = c.classify(byte) != 0 ? 1 : 0;
            // A mismatch ends the test here, which avoids up to 2816 reports from 11 classes times
            // 256 bytes.
            ASSERT_TRUE(returns(bindings->host().callFunction(c.name, {MacroValue::integer(byte)}),
                                MacroValue::integer(expected)))
                << c.name << "(" << byte << ")";
        }
    }
}

} // namespace
