/*
 * Checks the errno binding through the host: the order of its registrations, the platform's own
 * constant values, and that the getter and setter act on the thread that calls them. The thread
 * check needs two workers whose set and get calls interleave, so a mutex, a condition variable and
 * a counter hold both back until each has written.
 */
#include "bindingtesting.h"

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace cbindtest;

namespace {

TEST(ErrnoBinding, RegistersFunctionsFirstThenThisPlatformsConstants)
{
    auto bindings = loadBindings("cbind_errno");
    ASSERT_TRUE(bindings);
    // The expected definition is text, so the platform's number is converted to decimal first.
    auto constant = [](const char* name, int value) { return define(name, std::to_string(value)); };
    EXPECT_TRUE(matchesTable(bindings->host().registrations(),
                             table({{function("get_errno", 2, {}), function("set_errno", 0, {2})},
                                    {constant("EDOM", EDOM), constant("EILSEQ", EILSEQ), constant("ERANGE", ERANGE),
                                     constant("EINVAL", EINVAL), constant("ENOENT", ENOENT),
                                     constant("ENOMEM", ENOMEM), constant("EACCES", EACCES),
                                     constant("EEXIST", EEXIST), constant("EIO", EIO), constant("EBUSY", EBUSY),
                                     constant("EAGAIN", EAGAIN), constant("EPIPE", EPIPE)}})));
}

TEST(ErrnoBinding, ErrnoBelongsToTheCallingThread)
{
    auto bindings = loadBindings("cbind_errno");
    ASSERT_TRUE(bindings);
    MacroHost& host = bindings->host();
    EXPECT_TRUE(returns(host.callFunction("set_errno", {MacroValue::integer(ERANGE)}), MacroValue()));
    EXPECT_TRUE(returns(host.callFunction("get_errno", {}), MacroValue::integer(ERANGE)));

    // Each thread sets its own value, then both read after both have set.
    std::mutex mutex;
    std::condition_variable bothSet;
    int setCount = 0;
    // Each worker writes its own slot and the slots are read after both joins, so they need no
    // lock.
    kvmacro::CallResult seen[2];
    auto worker = [&](int index, int value) {
        host.callFunction("set_errno", {MacroValue::integer(value)});
        {
            std::unique_lock<std::mutex> lock(mutex);
            ++setCount;
            bothSet.notify_all();
            // Waiting releases the mutex so that the other worker can count itself. The predicate
            // lets the second arrival, which finds setCount at 2, go straight on.
            bothSet.wait(lock, [&] { return setCount == 2; });
        }
        seen[index] = host.callFunction("get_errno", {});
    };
    std::thread a(worker, 0, EDOM);
    std::thread b(worker, 1, EPIPE);
    a.join();
    b.join();
    EXPECT_TRUE(returns(seen[0], MacroValue::integer(EDOM)));
    EXPECT_TRUE(returns(seen[1], MacroValue::integer(EPIPE)));
    // This thread set ERANGE before the workers started, and their EDOM and EPIPE must not have
    // replaced it.
    EXPECT_TRUE(returns(host.callFunction("get_errno", {}), MacroValue::integer(ERANGE)));
}

} // namespace
