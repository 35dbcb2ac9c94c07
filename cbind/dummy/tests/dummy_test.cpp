/*
 * Drives the sample binding through the host, from a free function to an object's construction,
 * calls, field access and release. The host owns the objects it constructs, so the tests reach
 * them by pointer and count them with ownedObjectCount. The hostCalls list in a result shows which
 * host functions an invoker used and in what order, which makes skipped argument reads visible.
 */
#include "bindingtesting.h"

#include <climits>

using namespace cbindtest;

namespace {

TEST(DummyBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_dummy");
    ASSERT_TRUE(bindings);
    EXPECT_EQ(bindings->plugin()->headers(), QStringList{QStringLiteral("dummybind.h")});
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             table({{function("plus", 2, {2, 2})},
                                    {classOf("Counter", sizeof(int))},
                                    {constructor("Counter", {}), constructor("Counter", {2})},
                                    {member("Counter", "get", 2, {}), member("Counter", "set", 0, {2})},
                                    field("Counter", "n_", 2)})));
}

TEST(DummyBinding, PlusWrapsIn32Bits)
{
    auto bindings = loadBindings("cbind_dummy");
    ASSERT_TRUE(bindings);
    // Sums wrap modulo 2^32: INT_MAX + 1 gives INT_MIN, and INT_MIN + -1 gives INT_MAX.
    const struct {
        int a, b, sum;
    } cases[] = {{2, 3, 5}, {-5, 3, -2}, {INT_MAX, 1, INT_MIN}, {INT_MIN, -1, INT_MAX}};
    for (const auto& c : cases)
        EXPECT_TRUE(returns(bindings->host().callFunction("plus", {MacroValue::integer(c.a), MacroValue::integer(c.b)}),
                            MacroValue::integer(c.sum)))
            << c.a << " + " << c.b;
}

TEST(DummyBinding, CounterThroughEveryKindOfRegistration)
{
    auto bindings = loadBindings("cbind_dummy");
    ASSERT_TRUE(bindings);
    MacroHost& host = bindings->host();

    // Counter has no constructor of its own, so building it without arguments value-initialises it
    // and n_ reads 0 instead of whatever the storage held.
    const kvmacro::CallResult zero = host.construct("Counter", {});
    ASSERT_TRUE(zero.ok) << zero.error;
    EXPECT_TRUE(returns(host.callMember("Counter", zero.value->asPointer(), "get", {}), MacroValue::integer(0)));

    // The single argument initialises n_, the struct's one data member.
    const kvmacro::CallResult seven = host.construct("Counter", {MacroValue::integer(7)});
    ASSERT_TRUE(seven.ok) << seven.error;
    void* counter = seven.value->asPointer();
    // Reads the number through the method and through the field, so a write made by either route
    // must show in both. Calling the field's name without arguments reads it; with one argument it
    // writes.
    auto readsBoth = [&](int expected) {
        return returns(host.callMember("Counter", counter, "get", {}), MacroValue::integer(expected)) &&
               returns(host.callMember("Counter", counter, "n_", {}), MacroValue::integer(expected));
    };
    EXPECT_TRUE(readsBoth(7));
    EXPECT_TRUE(returns(host.callMember("Counter", counter, "set", {MacroValue::integer(9)}), MacroValue()));
    EXPECT_TRUE(readsBoth(9));
    EXPECT_TRUE(returns(host.callMember("Counter", counter, "n_", {MacroValue::integer(11)}), MacroValue()));
    EXPECT_TRUE(readsBoth(11));

    // Two constructions leave two owned objects; releasing counter must take just that one off the
    // count.
    EXPECT_EQ(host.ownedObjectCount(), 2u);
    EXPECT_TRUE(host.releaseObject(counter));
    EXPECT_EQ(host.ownedObjectCount(), 1u);
}

TEST(DummyBinding, MembersOnNoObjectReadNoArgument)
{
    auto bindings = loadBindings("cbind_dummy");
    ASSERT_TRUE(bindings);
    // An argument read would add an entry after selfPointer. The field setter ends without
    // returnVoid, so its result holds no value at all, while the other three hold a default
    // MacroValue.
    const struct {
        const char* member;
        std::vector<MacroValue> args;
        std::vector<std::string> hostCalls;
        bool reportsVoid;
    } cases[] = {
        {"get", {}, {"selfPointer", "returnVoid"}, true},
        {"set", {MacroValue::integer(9)}, {"selfPointer", "returnVoid"}, true},
        {"n_", {}, {"selfPointer", "returnVoid"}, true},
        {"n_", {MacroValue::integer(9)}, {"selfPointer"}, false},
    };
    for (const auto& c : cases) {
        const kvmacro::CallResult result = bindings->host().callMember("Counter", nullptr, c.member, c.args);
        ASSERT_TRUE(result.ok) << c.member << ": " << result.error;
        EXPECT_EQ(result.hostCalls, c.hostCalls) << c.member << " with " << c.args.size() << " arguments";
        EXPECT_EQ(result.value.has_value(), c.reportsVoid) << c.member;
        if (result.value) {
            EXPECT_EQ(*result.value, MacroValue()) << c.member;
        }
    }
}

TEST(DummyBinding, ConstructorWithAnUnreadableArgumentMakesNoObject)
{
    auto bindings = loadBindings("cbind_dummy");
    ASSERT_TRUE(bindings);
    // The invoker takes storage before it reads the argument. When that read throws, the storage
    // is freed and returnObject is not reached, so argInt is the one host call and nothing becomes
    // owned.
    const kvmacro::CallResult failed = bindings->host().construct("Counter", {MacroValue::text("seven")});
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.hostCalls, std::vector<std::string>{"argInt 0"});
    EXPECT_EQ(bindings->host().ownedObjectCount(), 0u);
}

} // namespace
