/*
 * Loads the "cbind_time" bindings and checks them through the macro host, so the calls cross the
 * same boundary as a macro's. One test compares the registration table; the fixture's tests build
 * a "tm" with the bound constructor, fill it by field setters or a conversion, and read it back
 * field by field. Cases that depend on the time zone swap TZ for as long as a scope object lives;
 * the others count on the environment's UTC.
 */
#include "bindingtesting.h"

#include <QByteArray>

#include <climits>
#include <cstdlib>
#include <ctime>

using namespace cbindtest;

namespace {

// The order matters: fields() returns its values in this order, and the expected vectors in the
// tests are written to match.
const char* const tmFields[] = {"tm_sec", "tm_min", "tm_hour", "tm_mday", "tm_mon",
                                "tm_year", "tm_wday", "tm_yday", "tm_isdst"};

TEST(TimeBinding, RegistersItsTable)
{
    auto bindings = loadBindings("cbind_time");
    ASSERT_TRUE(bindings);
    std::vector<Expected> fields;
    for (const char* name : tmFields) {
        // field() gives a vector of rows for one name, so the rows of all nine names are joined
        // into a single group for the table.
        const std::vector<Expected> pair = field("tm", name, 2);
        fields.insert(fields.end(), pair.begin(), pair.end());
    }
    // The codes follow the C++ signatures: toLocal(long long, std::tm*) returning int appears as
    // 2, {3, 7}. Changing a bound parameter from long long to int would therefore fail here.
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             table({{define("CLOCKS_PER_SEC", "1000000"), define("time_t", "long long")},
                                    {classOf("tm", sizeof(std::tm)), constructor("tm", {})},
                                    fields,
                                    {function("time", 3, {}), function("difftime", 4, {3, 3}),
                                     function("clock", 3, {}), function("localtime", 2, {3, 7}),
                                     function("gmtime", 2, {3, 7}), function("mktime", 3, {7}),
                                     function("strftime", 5, {5, 7}), function("asctime", 5, {7})}})));
}

// The test environment runs in UTC; some cases need another zone.
class TimeZone {
public:
    // The old value is saved in the initialiser, before the body overwrites it. tzset() makes the
    // C library take up the new TZ at once.
    explicit TimeZone(const char* zone) : m_previous(qgetenv("TZ"))
    {
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        setenv("TZ", m_previous.constData(), 1);
        tzset();
    }

private:
    QByteArray m_previous;
};

class TimeCalls : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test reaches host() with a null
    // session.
    void SetUp() override
    {
        bindings = loadBindings("cbind_time");
        ASSERT_TRUE(bindings);
    }

    MacroHost& host() { return bindings->host(); }

    // A "tm" made by the bound constructor, owned by the registry.
    MacroValue newTm()
    {
        const kvmacro::CallResult made = host().construct("tm", {});
        EXPECT_TRUE(made.ok) << made.error;
        // On failure the test is already marked as failed and goes on with a null value instead of
        // dereferencing a missing result.
        return made.ok ? *made.value : MacroValue::null();
    }

    std::vector<int> fields(const MacroValue& tm)
    {
        std::vector<int> values;
        for (const char* name : tmFields) {
            const kvmacro::CallResult read = host().callMember("tm", tm.asPointer(), name, {});
            // A failed read becomes INT_MIN, which no expectation contains, so the vector keeps
            // its nine entries and the position of the mismatch shows the field.
            values.push_back(read.ok && read.value ? int(read.value->asInt()) : INT_MIN);
        }
        return values;
    }

    // One argument makes the member call a write; without arguments, as in fields(), it is a read.
    // A write is expected to give back a default MacroValue.
    void set(const MacroValue& tm, const char* name, int value)
    {
        EXPECT_TRUE(returns(host().callMember("tm", tm.asPointer(), name, {MacroValue::integer(value)}), MacroValue()));
    }

    // 2000-02-29 00:00:00 UTC
    MacroValue leapDay()
    {
        const MacroValue tm = newTm();
        EXPECT_TRUE(returns(host().callFunction("gmtime", {MacroValue::int64(951782400), tm}), MacroValue::integer(0)));
        return tm;
    }

    std::unique_ptr<kvmacro::BindingSession> bindings;
};

TEST_F(TimeCalls, AConstructedTmIsAllZero)
{
    // The parentheses matter: vector<int>(9, 0) holds nine zeros, while braces would make the two
    // elements 9 and 0.
    EXPECT_EQ(fields(newTm()), std::vector<int>(9, 0));
}

TEST_F(TimeCalls, ConversionsFillAConstructedTm)
{
    const struct {
        const char* function;
        const char* zone;
        long long time;
        std::vector<int> fields; // sec min hour mday mon year wday yday isdst
    } cases[] = {
        {"gmtime", "UTC", 951782400, {0, 0, 0, 29, 1, 100, 2, 59, 0}},
        {"gmtime", "EST5", 0, {0, 0, 0, 1, 0, 70, 4, 0, 0}},
        {"localtime", "EST5", 0, {0, 0, 19, 31, 11, 69, 3, 364, 0}},
        {"localtime", "UTC", -1, {59, 59, 23, 31, 11, 69, 3, 364, 0}},
        {"gmtime", "UTC", 4102444800, {0, 0, 0, 1, 0, 200, 5, 0, 0}}, // 2100: past the 32-bit end
    };
    // Time 0 under EST5 tells the two conversions apart: gmtime ignores the zone and gives 00:00
    // on 1 January 1970, localtime goes back five hours to 19:00 on 31 December 1969, so tm_year
    // is 69 and tm_yday 364.
    for (const auto& c : cases) {
        TimeZone zone(c.zone);
        const MacroValue tm = newTm();
        EXPECT_TRUE(returns(host().callFunction(c.function, {MacroValue::int64(c.time), tm}), MacroValue::integer(0)))
            << c.function << " in " << c.zone;
        EXPECT_EQ(fields(tm), c.fields) << c.function << "(" << c.time << ") in " << c.zone;
    }
}

TEST_F(TimeCalls, FailedConversionsWriteNothing)
{
    const MacroValue tm = newTm();
    set(tm, "tm_year", 5);
    for (const char* function : {"localtime", "gmtime"}) {
        EXPECT_TRUE(returns(host().callFunction(function, {MacroValue::int64(0), MacroValue::null()}),
                            MacroValue::integer(-1)))
            << function;
        // The year of LLONG_MAX does not fit the int in tm_year, so the conversion fails. The
        // bindings convert into a local std::tm and copy it only on success, which is why the year
        // 5 set above survives.
        EXPECT_TRUE(returns(host().callFunction(function, {MacroValue::int64(LLONG_MAX), tm}), MacroValue::integer(-1)))
            << function;
    }
    EXPECT_EQ(fields(tm), (std::vector<int>{0, 0, 0, 0, 0, 5, 0, 0, 0}));
}

TEST_F(TimeCalls, MktimeNormalisesItsTm)
{
    const MacroValue tm = newTm();
    set(tm, "tm_year", 100);
    set(tm, "tm_mday", 32); // January 32nd
    // With tm_mon still 0, day 32 is 1 February 2000: 949363200 lies 28 days of 86400 seconds
    // before the leap day's 951782400. mktime also rewrites the fields, hence tm_mday 1, tm_mon 1
    // and tm_yday 31.
    EXPECT_TRUE(returns(host().callFunction("mktime", {tm}), MacroValue::int64(949363200)));
    EXPECT_EQ(fields(tm), (std::vector<int>{0, 0, 0, 1, 1, 100, 2, 31, 0}));
    EXPECT_TRUE(returns(host().callFunction("mktime", {MacroValue::null()}), MacroValue::int64(-1)));
}

TEST_F(TimeCalls, FormattedTextsStayWithinTheirBuffer)
{
    const MacroValue tm = leapDay();
    const std::string fits(255, 'x');
    std::string years;
    // Each "%Y" expands to four characters, so 100 of them need 400 and overflow a 256-byte buffer
    // that also holds the terminator.
    for (int i = 0; i < 100; ++i)
        years += "%Y";
    const struct {
        const char* what;
        MacroValue format;
        MacroValue time;
        std::string text;
    } cases[] = {
        {"date and time", MacroValue::text("%Y-%m-%d %H:%M:%S %a"), tm, "2000-02-29 00:00:00 Tue"},
        {"255 characters fit", MacroValue::text(fits), tm, fits},
        {"256 characters do not", MacroValue::text(fits + "y"), tm, ""},
        {"expansion beyond the buffer", MacroValue::text(years), tm, ""},
        {"null format", MacroValue::null(), tm, ""},
        {"null time", MacroValue::text("%Y"), MacroValue::null(), ""},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(returns(host().callFunction("strftime", {c.format, c.time}), MacroValue::text(c.text))) << c.what;

    EXPECT_TRUE(returns(host().callFunction("asctime", {tm}), MacroValue::text("Tue Feb 29 00:00:00 2000\n")));
    EXPECT_TRUE(returns(host().callFunction("asctime", {MacroValue::null()}), MacroValue::text("")));
    set(tm, "tm_year", INT_MAX - 1000); // a year too long for the fixed form
    EXPECT_TRUE(returns(host().callFunction("asctime", {tm}), MacroValue::text("")));
}

TEST_F(TimeCalls, ClocksAndDifferences)
{
    // Two direct readings bracket the bound call, so no fixed time is needed. The bounds are
    // inclusive because all three readings may fall in the same second.
    const long long before = std::time(nullptr);
    const kvmacro::CallResult now = host().callFunction("time", {});
    const long long after = std::time(nullptr);
    ASSERT_TRUE(now.ok && now.value) << now.error;
    EXPECT_GE(now.value->asInt(), before);
    EXPECT_LE(now.value->asInt(), after);

    const kvmacro::CallResult clock = host().callFunction("clock", {});
    ASSERT_TRUE(clock.ok && clock.value) << clock.error;
    EXPECT_GE(clock.value->asInt(), 0);

    // The end time comes first: 10 - 4 gives 6, and swapped arguments would give -6.
    EXPECT_TRUE(returns(host().callFunction("difftime", {MacroValue::int64(10), MacroValue::int64(4)}),
                        MacroValue::real(6)));
}

} // namespace
