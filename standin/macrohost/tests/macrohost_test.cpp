/*
 * Tests the registry from both sides: as a plug-in that registers names and invokers, and as a
 * macro that calls them. Each test builds its own host and, where it registers an invoker, passes
 * that host's address as the context. A call then reaches the invoker, which takes the host back
 * out of the context, reads arguments and reports its result through it. The test checks the
 * CallResult that comes back. Only the `freed` counter is shared between tests.
 */
#include "macrohost.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>

using kvmacro::CallResult;
using kvmacro::MacroError;
using kvmacro::MacroHost;
using kvmacro::MacroValue;
using kvmacro::Registration;

namespace {

// An invoker written by hand: reads argument 0 with the reader of its
// registered type and hands it back with the matching writer.
void echo(MacroBindingCall* call)
{
    auto* host = static_cast<MacroBindingHost*>(call->context);
    // Any conversion happens in the reader, not here: for echo4 an int64 argument is read by
    // argDouble and goes back as a double.
    switch (host->argType(call, 0)) {
    case MacroBindingBool: host->returnBool(call, host->argBool(call, 0)); break;
    case MacroBindingInt: host->returnInt(call, host->argInt(call, 0)); break;
    case MacroBindingInt64: host->returnInt64(call, host->argInt64(call, 0)); break;
    case MacroBindingDouble: host->returnDouble(call, host->argDouble(call, 0)); break;
    case MacroBindingString: host->returnString(call, host->argString(call, 0)); break;
    // Codes 6 and 7 both end up here, as either kind of pointer is read by argPointer.
    default: host->returnPointer(call, host->argPointer(call, 0)); break;
    }
}

// A deleter receives nothing but the object, so the count has to live outside the tests. A test
// that checks it must set it to 0 first.
int freed = 0;

void freeInt(void* p)
{
    ++freed;
    delete static_cast<int*>(p);
}

// The class id 1 is fixed, so this works only on a host whose first registered class is the one
// for int. The final true hands the new int to the host, which later frees it with that class's
// deleter.
void makeInt(MacroBindingCall* call)
{
    auto* host = static_cast<MacroBindingHost*>(call->context);
    host->returnObject(call, new int(5), 1, true);
}

// returnVoid already counts as a result, so the returnInt after it is the call that gets refused.
void reportTwice(MacroBindingCall* call)
{
    auto* host = static_cast<MacroBindingHost*>(call->context);
    host->returnVoid(call);
    host->returnInt(call, 1);
}

TEST(MacroHost, KeepsCopiesOfWhatIsRegistered)
{
    MacroHost host;
    char name[] = "NAME";
    char text[] = "text";
    host.define(name, text);
    std::int32_t types[] = {2, 4};
    // The first 2 is the result type code and the second is the argument count, which must match
    // the length of `types`.
    host.registerFunction("f", 2, 2, types, &echo, &host);
    host.registerFunction("g", 0, 0, nullptr, &echo, &host);
    // Overwriting the caller's buffers shows whether the host copied them: had it kept the
    // pointers, the checks below would see "XXXX", "gone" and 5. Both new texts are as long as the
    // old ones, so they fit the arrays.
    std::strcpy(name, "XXXX");
    std::strcpy(text, "gone");
    types[0] = types[1] = 5;

    const std::vector<Registration> all = host.registrations();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "NAME");
    EXPECT_EQ(all[0].text, "text");
    EXPECT_EQ(all[1].argTypes, (std::vector<std::int32_t>{2, 4}));
    EXPECT_FALSE(all[1].argTypesNull);
    EXPECT_TRUE(all[2].argTypesNull);
    EXPECT_EQ(all[1].invoker, &echo);
    EXPECT_EQ(all[1].context, &host);
    // The line gives the signature in type names and then the raw codes, result first; an empty
    // parameter list reads "none".
    EXPECT_EQ(describe(all[1]), "function int f(int, double)  codes 2 <- 2, 4");
    EXPECT_EQ(describe(all[2]), "function void g()  codes 0 <- none");
}

TEST(MacroHost, RefusesMalformedRegistrations)
{
    // A valid array lets the other cases break a single rule each, so the message checked comes
    // from that rule.
    const std::int32_t ok[] = {2};
    const std::int32_t unknown[] = {9};
    const struct {
        const char* what;
        std::function<void(MacroHost&)> registerIt;
        const char* message;
    } cases[] = {
        {"define without name", [](MacroHost& h) { h.define(nullptr, "x"); }, "define without a name"},
        {"define without text", [](MacroHost& h) { h.define("X", nullptr); }, "define \"X\" without a text"},
        {"class without deleter", [](MacroHost& h) { h.registerClass("C", 4, nullptr); }, "without a size or a deleter"},
        {"negative count", [&](MacroHost& h) { h.registerFunction("f", 2, -1, ok, &echo, &h); }, "argument count -1"},
        {"count without array", [&](MacroHost& h) { h.registerFunction("f", 2, 1, nullptr, &echo, &h); },
         "1 arguments but no type array"},
        {"unknown argument type", [&](MacroHost& h) { h.registerFunction("f", 2, 1, unknown, &echo, &h); },
         "argument 0 has unknown type 9"},
        {"unknown result type", [&](MacroHost& h) { h.registerFunction("f", 8, 1, ok, &echo, &h); },
         "unknown result type 8"},
        {"no invoker", [&](MacroHost& h) { h.registerFunction("f", 2, 1, ok, nullptr, &h); }, "without an invoker"},
        {"member of unknown class", [&](MacroHost& h) { h.registerMember(7, "m", 2, 1, ok, &echo, &h, 0); },
         "of unknown class 7"},
        {"constructor of unknown class", [&](MacroHost& h) { h.registerConstructor(7, 1, ok, &echo, &h); },
         "of unknown class 7"},
    };
    for (const auto& c : cases) {
        // A new host for each case ties the final check to that case alone: a refused registration
        // must leave no record behind.
        MacroHost host;
        try {
            c.registerIt(host);
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const MacroError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
        }
        EXPECT_TRUE(host.registrations().empty()) << c.what;
    }
}

TEST(MacroHost, ConvertsArgumentsToTheRegisteredTypes)
{
    MacroHost host;
    for (std::int32_t code = MacroBindingBool; code <= MacroBindingOtherPointer; ++code) {
        const std::string name = "echo" + std::to_string(code);
        // `code` changes on each pass while its address stays the same, so echo1 keeps type 1 only
        // because the host copies the array. Code 7 is given result type 6 to match the
        // returnPointer that echo answers with.
        host.registerFunction(name.c_str(), code == 7 ? 6 : code, 1, &code, &echo, &host);
    }
    int object = 0;
    // An int parameter accepts a number only if it fits exactly: 12.0 becomes 12, but 2.5 and 1LL
    // << 31, one above INT_MAX, are refused, and the text "3" is not parsed. An object passed as a
    // pointer comes back as a plain Pointer without its class.
    const struct {
        const char* function;
        MacroValue argument;
        MacroValue result; // Void: the call fails
        const char* error;
    } cases[] = {
        {"echo1", MacroValue::integer(3), MacroValue::boolean(true), ""},
        {"echo2", MacroValue::int64(-7), MacroValue::integer(-7), ""},
        {"echo2", MacroValue::real(12.0), MacroValue::integer(12), ""},
        {"echo2", MacroValue::int64(1LL << 31), MacroValue(), "2147483648 cannot be read as an int"},
        {"echo2", MacroValue::real(2.5), MacroValue(), "2.5 cannot be read as an int"},
        {"echo2", MacroValue::text("3"), MacroValue(), "argument 0: a text given where an int is expected"},
        {"echo3", MacroValue::integer(INT_MIN), MacroValue::int64(INT_MIN), ""},
        {"echo3", MacroValue::real(1e300), MacroValue(), "1e+300 cannot be read as a 64-bit int"},
        {"echo4", MacroValue::int64(1LL << 53), MacroValue::real(9007199254740992.0), ""},
        {"echo4", MacroValue::null(), MacroValue(), "NULL given where a number is expected"},
        {"echo5", MacroValue::text("abc"), MacroValue::text("abc"), ""},
        {"echo5", MacroValue::null(), MacroValue::null(), ""},
        {"echo5", MacroValue::integer(1), MacroValue(), "an int given where a text is expected"},
        {"echo6", MacroValue::pointer(&object), MacroValue::pointer(&object), ""},
        {"echo6", MacroValue::object(&object, 3), MacroValue::pointer(&object), ""},
        {"echo7", MacroValue::null(), MacroValue::null(), ""},
        {"echo6", MacroValue::real(1), MacroValue(), "a double given where a pointer is expected"},
    };
    for (const auto& c : cases) {
        const CallResult result = host.callFunction(c.function, {c.argument});
        const std::string what = std::string(c.function) + "(" + c.argument.toString() + ")";
        if (c.result.kind() == MacroValue::Kind::Void) {
            EXPECT_FALSE(result.ok) << what;
            EXPECT_NE(result.error.find(c.error), std::string::npos) << what << ": " << result.error;
        } else {
            // This must be an ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(result.ok && result.value) << what << ": " << result.error;
            EXPECT_EQ(*result.value, c.result) << what;
        }
    }
}

TEST(MacroHost, ChecksNamesAndArgumentCountsBeforeCalling)
{
    MacroHost host;
    const std::int32_t intType = 2;
    host.registerFunction("one", 2, 1, &intType, &echo, &host);
    // The class is the second registration, index 1, so callRegistration(1) below hits an entry
    // that has no invoker to call.
    const std::int32_t id = host.registerClass("C", sizeof(int), &freeInt);
    const struct {
        CallResult result;
        const char* error;
    } cases[] = {
        {host.callFunction("none", {}), "nothing registered as none"},
        {host.callFunction("one", {}), "one takes 1 arguments, 0 given"},
        {host.construct("C", {}), "nothing registered as C"},
        {host.callMember("C", nullptr, "m", {}), "C::nothing registered as m"},
        {host.callRegistration(1, nullptr, {}), "registration 1 cannot be called"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.error;
        EXPECT_EQ(c.result.error, c.error);
        // Host calls made by an invoker are logged, so an empty list shows that echo did not read
        // or return anything.
        EXPECT_TRUE(c.result.hostCalls.empty()) << c.error;
    }
    EXPECT_EQ(id, 1);
}

TEST(MacroHost, OwnsObjectsHandedOverAndFreesEachOnce)
{
    freed = 0;
    {
        // The host lives in an inner block so that its destructor runs before the last check on
        // `freed`.
        MacroHost host;
        const std::int32_t id = host.registerClass("Int", sizeof(int), &freeInt);
        host.registerConstructor(id, 0, nullptr, &makeInt, &host);
        const CallResult first = host.construct("Int", {});
        ASSERT_TRUE(first.ok) << first.error;
        ASSERT_TRUE(host.construct("Int", {}).ok);
        EXPECT_EQ(first.value->kind(), MacroValue::Kind::Object);
        EXPECT_EQ(*static_cast<int*>(first.value->asPointer()), 5);
        EXPECT_EQ(host.ownedObjectCount(), 2u);
        EXPECT_TRUE(host.releaseObject(first.value->asPointer()));
        EXPECT_EQ(freed, 1);
        // The address now serves only as a key for the lookup; the int behind it is gone and must
        // not be read.
        EXPECT_FALSE(host.releaseObject(first.value->asPointer()));
    }
    // One int was freed by releaseObject and the other by the destructor. A count of 3 would mean
    // the released one was freed again.
    EXPECT_EQ(freed, 2);
}

TEST(MacroHost, ARepeatedResultIsAnError)
{
    MacroHost host;
    host.registerFunction("twice", 0, 0, nullptr, &reportTwice, &host);
    const CallResult result = host.callFunction("twice", {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "twice: returnInt after a result was already reported");
    // The refused returnInt is listed as well, so the log shows what the invoker attempted and not
    // just what was accepted.
    EXPECT_EQ(result.hostCalls, (std::vector<std::string>{"returnVoid", "returnInt"}));
}

} // namespace
