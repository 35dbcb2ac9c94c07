/*
 * Runs the binding helpers against a MacroHost, which records registrations and the reader and
 * writer calls made on it. The fixture registers one table, built around Probe, before each of its
 * tests and keeps a copy of the resulting registrations. The tests check that copy, call the bound
 * functions and members through the host, and follow objects from construction to release. Probe's
 * static counters and liveAllocations() show what was built, freed or left behind, so both are
 * compared with a known starting value.
 */
#include "kvbind.h"

#include "allocationcount.h"
#include "macrohost.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>
#include <vector>

using kvmacro::MacroHost;
using kvmacro::MacroValue;
using kvmacro::Registration;

// The type-code table: bindings are written only with these types.
static_assert(kvbind::type_code<void> == 0);
static_assert(kvbind::type_code<bool> == 1);
static_assert(kvbind::type_code<int> == 2);
static_assert(kvbind::type_code<long long> == 3);
static_assert(kvbind::type_code<double> == 4);
static_assert(kvbind::type_code<const char*> == 5);
static_assert(kvbind::type_code<void*> == 6);
static_assert(kvbind::type_code<const void*> == 7);
// A pointer to a class type gets the code of const void*, with or without const on the pointee;
// only plain void* has 6.
static_assert(kvbind::type_code<std::tm*> == 7);
static_assert(kvbind::type_code<const std::tm*> == 7);

namespace {

// Counts constructions and destructions, to prove every object made by a
// bound constructor is freed exactly once and a failed one never built.
struct Probe {
    static int constructed;
    static int destroyed;

    Probe() { ++constructed; }
    Probe(int a, double b) : a(a), b(b) { ++constructed; }
    virtual ~Probe() { ++destroyed; }

    // Being const, it is bound by the const overload of class_builder::method; scale below takes
    // the other one.
    long long plus(long long x) const { return a + x; }
    void scale(double factor) { b *= factor; }
    virtual const char* name() const { return "probe"; }

    int a = 0;
    double b = 0;
};
int Probe::constructed = 0;
int Probe::destroyed = 0;

struct LoudProbe : Probe {
    const char* name() const override { return "loud"; }
};

// The result shows every argument: weigh(3, 1.5, "x") truncates 4.5 to 4 and adds 1000 for a
// non-null label, giving 1004, while weigh(2, 2, nullptr) gives 4.
long long weigh(int count, double weight, const char* label)
{
    return static_cast<long long>(count * weight) + (label ? 1000 : 0);
}

void ignore(int) {}

int answer()
{
    return 42;
}

// Registers the probe table on `host`.
void registerProbe(MacroHost& host)
{
    kvbind::module m(&host);
    // The literal 0 could also become a null const char*, but int is the exact match, so ZERO goes
    // through std::to_string and is defined as "0".
    m.constant("LIMIT", INT_MIN)
        .constant("ZERO", 0)
        .constant("MINUS_ONE", -1)
        .constant("KIND", "probe")
        .function("weigh", &weigh)
        .function("ignore", &ignore)
        .function("answer", &answer);
    m.class_<Probe>("Probe")
        .ctor<>()
        .ctor<int, double>()
        .method("plus", &Probe::plus)
        .method("scale", &Probe::scale)
        .method("name", &Probe::name)
        .field("a", &Probe::a)
        .field("b", &Probe::b);
}

class Kvbind : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The counters are static and keep their values from one test to the next, so they start
        // again here.
        Probe::constructed = Probe::destroyed = 0;
        registerProbe(host);
        // registration() returns references into this copy, so they stay valid while a test
        // registers or calls more on the host.
        all = host.registrations();
    }

    // The first registration of that name (and parameter count).
    const Registration& registration(const std::string& name, std::int32_t argCount = -1) const
    {
        // A negative argCount matches any entry; the field "a" needs 0 or 1 to tell its getter
        // from its setter.
        for (const Registration& r : all)
            if (r.name == name && (argCount < 0 || r.argCount == argCount))
                return r;
        throw std::runtime_error("no registration " + name);
    }

    MacroHost host;
    std::vector<Registration> all;
};

TEST_F(Kvbind, ConstantsAreDefinedAsDecimalOrVerbatimText)
{
    EXPECT_EQ(host.defined("LIMIT"), "-2147483648");
    EXPECT_EQ(host.defined("ZERO"), "0");
    EXPECT_EQ(host.defined("MINUS_ONE"), "-1");
    EXPECT_EQ(host.defined("KIND"), "probe");
}

TEST_F(Kvbind, RegistrationsCarryCodesAndAContextOfTheirOwn)
{
    const Registration& weighing = registration("weigh");
    EXPECT_EQ(weighing.resultType, 3);
    EXPECT_EQ(weighing.argTypes, (std::vector<std::int32_t>{2, 4, 5}));
    // The context arrives as void*, so the cast must name the exact pointer type that
    // module::bind_function used; if the signature of weigh changes, this type has to follow.
    auto* free = static_cast<kvbind::binding_context<long long (*)(int, double, const char*)>*>(weighing.context);
    EXPECT_EQ(free->host, &host);
    EXPECT_EQ(free->target, &weigh);
    EXPECT_EQ(free->class_id, 0);

    const Registration& none = registration("answer");
    EXPECT_EQ(none.argCount, 0);
    // With no parameters module::codes() returns null rather than a pointer to an empty array.
    EXPECT_TRUE(none.argTypesNull);

    const std::int32_t probeId = host.classId("Probe");
    const Registration& plus = registration("plus");
    auto* method = static_cast<kvbind::binding_context<long long (Probe::*)(long long) const>*>(plus.context);
    EXPECT_EQ(method->host, &host);
    EXPECT_EQ(method->target, &Probe::plus);
    EXPECT_EQ(method->class_id, probeId);

    // A field is a getter and then a setter, each with a context of its own.
    const Registration& getter = registration("a", 0);
    const Registration& setter = registration("a", 1);
    // Both references point into the same vector, so a difference of 1 means the setter directly
    // follows its getter.
    EXPECT_EQ(&setter - &getter, 1);
    EXPECT_EQ(getter.resultType, 2);
    EXPECT_EQ(setter.resultType, 0);
    EXPECT_EQ(setter.argTypes, std::vector<std::int32_t>{2});
    EXPECT_NE(getter.context, setter.context);
    EXPECT_EQ(static_cast<kvbind::binding_context<int Probe::*>*>(setter.context)->target, &Probe::a);

    const Registration& ctor = registration("Probe", 2);
    ASSERT_EQ(ctor.kind, Registration::Kind::Constructor);
    EXPECT_EQ(static_cast<kvbind::constructor_context*>(ctor.context)->class_id, probeId);
}

TEST_F(Kvbind, InvokersMakeExactlyTheirHostCalls)
{
    // The calls below share this object and run in list order while the array is initialised: plus
    // reads a as 5 and gives 15, scale turns b from 2.0 into 6.0 for the getter after it, and only
    // then does the setter change a to 8. Moving a case can change the expected values.
    Probe probe(5, 2.0);
    const struct {
        const char* what;
        kvmacro::CallResult result;
        std::vector<std::string> hostCalls;
        MacroValue value;
    } cases[] = {
        {"free function reads in index order",
         host.callFunction("weigh", {MacroValue::integer(3), MacroValue::real(1.5), MacroValue::text("x")}),
         {"argInt 0", "argDouble 1", "argString 2", "returnInt64"},
         MacroValue::int64(1004)},
        {"function without result", host.callFunction("ignore", {MacroValue::integer(1)}),
         {"argInt 0", "returnVoid"}, MacroValue()},
        {"function without parameters", host.callFunction("answer", {}), {"returnInt"}, MacroValue::integer(42)},
        {"const method", host.callMember("Probe", &probe, "plus", {MacroValue::int64(10)}),
         {"selfPointer", "argInt64 0", "returnInt64"}, MacroValue::int64(15)},
        {"method without result", host.callMember("Probe", &probe, "scale", {MacroValue::real(3)}),
         {"selfPointer", "argDouble 0", "returnVoid"}, MacroValue()},
        {"field getter", host.callMember("Probe", &probe, "b", {}), {"selfPointer", "returnDouble"},
         MacroValue::real(6.0)},
        {"field setter", host.callMember("Probe", &probe, "a", {MacroValue::integer(8)}),
         {"selfPointer", "argInt 0", "returnVoid"}, MacroValue()},
        {"method on no object reads nothing", host.callMember("Probe", nullptr, "scale", {MacroValue::real(3)}),
         {"selfPointer", "returnVoid"}, MacroValue()},
        {"const method on no object", host.callMember("Probe", nullptr, "plus", {MacroValue::int64(1)}),
         {"selfPointer", "returnVoid"}, MacroValue()},
        {"field getter on no object", host.callMember("Probe", nullptr, "a", {}), {"selfPointer", "returnVoid"},
         MacroValue()},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result.ok) << c.what << ": " << c.result.error;
        EXPECT_EQ(c.result.hostCalls, c.hostCalls) << c.what;
        // A call that ends in returnVoid still reports a value, a default MacroValue, which
        // differs from reporting nothing.
        ASSERT_TRUE(c.result.value) << c.what;
        EXPECT_EQ(*c.result.value, c.value) << c.what << ": " << c.result.value->toString();
    }
    EXPECT_EQ(probe.a, 8);

    // The field setter on no object ends without reporting anything.
    const kvmacro::CallResult unset = host.callMember("Probe", nullptr, "a", {MacroValue::integer(8)});
    ASSERT_TRUE(unset.ok) << unset.error;
    EXPECT_EQ(unset.hostCalls, std::vector<std::string>{"selfPointer"});
    EXPECT_FALSE(unset.value);
}

TEST_F(Kvbind, MethodsDispatchVirtually)
{
    LoudProbe loud;
    // The upcast hands over the address of the Probe part, the class the binding was registered
    // for. The bound member pointer names Probe::name, yet calling through it reaches the override
    // because the function is virtual.
    const kvmacro::CallResult result = host.callMember("Probe", static_cast<Probe*>(&loud), "name", {});
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(*result.value, MacroValue::text("loud"));
}

TEST_F(Kvbind, ConstructedObjectsBelongToTheHostAndAreFreedOnce)
{
    const kvmacro::CallResult plain = host.construct("Probe", {});
    const kvmacro::CallResult made = host.construct("Probe", {MacroValue::integer(4), MacroValue::real(0.5)});
    ASSERT_TRUE(plain.ok && made.ok) << plain.error << made.error;
    EXPECT_EQ(made.hostCalls, (std::vector<std::string>{"argInt 0", "argDouble 1", "returnObject"}));
    ASSERT_EQ(made.value->kind(), MacroValue::Kind::Object);
    EXPECT_EQ(made.value->classId(), host.classId("Probe"));
    auto* probe = static_cast<Probe*>(made.value->asPointer());
    EXPECT_EQ(probe->a, 4);
    EXPECT_EQ(probe->b, 0.5);
    EXPECT_EQ(host.ownedObjectCount(), 2u);

    EXPECT_TRUE(host.releaseObject(probe));
    EXPECT_EQ(Probe::destroyed, 1);
    EXPECT_FALSE(host.releaseObject(probe));
    EXPECT_EQ(Probe::destroyed, 1);

    // Without a count this finds the class entry, because class_() registers the class before
    // ctor() adds entries of the same name.
    const Registration& probeClass = registration("Probe");
    ASSERT_EQ(probeClass.kind, Registration::Kind::Class);
    const MacroBindingDeleter deleter = probeClass.deleter;
    ASSERT_NE(deleter, nullptr);
    deleter(nullptr); // ignored
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST(KvbindLifetime, HostFreesItsObjectsWithTheClassDeleter)
{
    Probe::constructed = Probe::destroyed = 0;
    {
        // The host lives in an inner scope because its destructor is what frees the two objects;
        // the counts mean something only after it has run.
        MacroHost host;
        registerProbe(host);
        ASSERT_TRUE(host.construct("Probe", {}).ok);
        ASSERT_TRUE(host.construct("Probe", {MacroValue::integer(1), MacroValue::real(1)}).ok);
    }
    EXPECT_EQ(Probe::constructed, 2);
    EXPECT_EQ(Probe::destroyed, 2);
}

TEST_F(Kvbind, ConstructorWhoseArgumentReadThrowsLeavesNothingAllocated)
{
    const long before = liveAllocations();
    {
        // The inner scope frees the result's own strings and vectors before the blocks are counted
        // again.
        const kvmacro::CallResult failed =
            host.construct("Probe", {MacroValue::integer(1), MacroValue::text("not a number")});
        EXPECT_FALSE(failed.ok);
        EXPECT_NE(failed.error.find("argument 1"), std::string::npos) << failed.error;
        // Argument 0 is read and argument 1 fails, so the calls stop before returnObject and no
        // Probe is constructed.
        EXPECT_EQ(failed.hostCalls, (std::vector<std::string>{"argInt 0", "argDouble 1"}));
    }
    EXPECT_EQ(liveAllocations(), before);
    EXPECT_EQ(Probe::constructed, 0);
    EXPECT_EQ(host.ownedObjectCount(), 0u);
}

TEST_F(Kvbind, RegistrationsOfAnEarlierTableStayCallable)
{
    const std::size_t first = host.registrations().size();
    registerProbe(host);
    const std::vector<Registration> twice = host.registrations();
    ASSERT_EQ(twice.size(), 2 * first);
    for (std::size_t i = 0; i < first; ++i) {
        EXPECT_EQ(describe(twice[i]), describe(twice[first + i]));
        // Constants are defined without an invoker or a context, so there is nothing to compare
        // for them.
        if (twice[i].invoker) {
            EXPECT_NE(twice[i].context, twice[first + i].context) << describe(twice[i]);
        }
    }
    std::size_t weighFirst = 0;
    // callRegistration takes an index, so this looks for the first weigh, the one from the earlier
    // table; the loop ends because registerProbe registered that name.
    while (twice[weighFirst].name != "weigh")
        ++weighFirst;
    const kvmacro::CallResult result = host.callRegistration(
        weighFirst, nullptr, {MacroValue::integer(2), MacroValue::real(2), MacroValue::null()});
    EXPECT_EQ(result.value, MacroValue::int64(4));
}

} // namespace
