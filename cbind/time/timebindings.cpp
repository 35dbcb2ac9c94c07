#include "timebindings.h"

#include "kvbind.h"

#include <cstdio>
#include <ctime>

namespace {

// Times cross the macro boundary as 64-bit integers; a narrower time_t would
// cut off every time after 2038 without a word.
static_assert(sizeof(std::time_t) >= sizeof(long long), "time_t must hold a 64-bit macro time");

// The text "strftime" or "asctime" last produced on this thread; it stays
// valid until the thread's next call of either.
constexpr std::size_t timeTextSize = 256;
thread_local char timeText[timeTextSize];

long long now()
{
    return std::time(nullptr);
}

double difference(long long end, long long start)
{
    return std::difftime(std::time_t(end), std::time_t(start));
}

long long processorTime()
{
    return std::clock();
}

// The reentrant forms: macros on several threads may convert at once.
int toLocal(long long time, std::tm* target)
{
    if (!target)
        return -1;
    const std::time_t t = time;
    std::tm converted{};
    // localtime_r need not read the time zone again; localtime always does.
    tzset();
    if (!localtime_r(&t, &converted))
        return -1;
    *target = converted;
    return 0;
}

int toUtc(long long time, std::tm* target)
{
    if (!target)
        return -1;
    const std::time_t t = time;
    std::tm converted{};
    if (!gmtime_r(&t, &converted))
        return -1;
    *target = converted;
    return 0;
}

long long toCalendar(std::tm* time)
{
    return time ? std::mktime(time) : -1;
}

const char* format(const char* pattern, const std::tm* time)
{
    timeText[0] = '\0';
    // When the text does not fit, strftime reports 0 and leaves the buffer
    // undefined: the result is then the empty text.
    if (pattern && time && std::strftime(timeText, timeTextSize, pattern, time) == 0)
        timeText[0] = '\0';
    return timeText;
}

const char* fixedForm(const std::tm* time)
{
    timeText[0] = '\0';
    // asctime_r writes at most 26 bytes, or fails for years that need more.
    char text[26];
    if (time && asctime_r(time, text))
        std::snprintf(timeText, timeTextSize, "%s", text);
    return timeText;
}

} // namespace

void kvbind_module_body_Time(kvbind::module& m)
{
    // time_t is the macros' 64-bit integer, as every time value below is.
    m.constant("CLOCKS_PER_SEC", int(CLOCKS_PER_SEC)).constant("time_t", "long long");

    m.class_<std::tm>("tm")
        .ctor<>()
        .field("tm_sec", &std::tm::tm_sec)
        .field("tm_min", &std::tm::tm_min)
        .field("tm_hour", &std::tm::tm_hour)
        .field("tm_mday", &std::tm::tm_mday)
        .field("tm_mon", &std::tm::tm_mon)
        .field("tm_year", &std::tm::tm_year)
        .field("tm_wday", &std::tm::tm_wday)
        .field("tm_yday", &std::tm::tm_yday)
        .field("tm_isdst", &std::tm::tm_isdst);

    m.function("time", &now)
        .function("difftime", &difference)
        .function("clock", &processorTime)
        .function("localtime", &toLocal)
        .function("gmtime", &toUtc)
        .function("mktime", &toCalendar)
        .function("strftime", &format)
        .function("asctime", &fixedForm);
}
