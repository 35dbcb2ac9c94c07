/*
 * Loads the cbind_stdint plug-in and compares what it registers with a hand-written list of
 * constants.
 */
#include "bindingtesting.h"

using namespace cbindtest;

namespace {

TEST(StdintBinding, DefinesItsFixedTextsAndNothingElse)
{
    auto bindings = loadBindings("cbind_stdint");
    ASSERT_TRUE(bindings);
    // The list repeats each text as registered, INT32_MIN as its expression and not its value, so
    // a text changed in the binding has to be changed here too. The same holds for an added
    // constant.
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             {define("INT8_MIN", "-128"), define("INT8_MAX", "127"), define("UINT8_MAX", "255"),
                              define("INT16_MIN", "-32768"), define("INT16_MAX", "32767"),
                              define("UINT16_MAX", "65535"), define("INT32_MIN", "(-2147483647-1)"),
                              define("INT32_MAX", "2147483647"), define("UINT32_MAX", "4294967295"),
                              define("INT64_MIN", "-9223372036854775808"),
                              define("INT64_MAX", "9223372036854775807"),
                              define("UINT64_MAX", "18446744073709551615"),
                              define("SIZE_MAX", "18446744073709551615"), define("NULL", "0"),
                              define("__bool_true_false_are_defined", "1")}));
}

} // namespace
