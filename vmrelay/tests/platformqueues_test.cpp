// What the bridge takes for granted of the platform's serial queues: tasks,
// timed tasks and descriptor events of one queue run one at a time, on one
// thread, in order; work handed in from other threads wakes an idle queue.
#include "vmplatform.h"

#include "waituntil.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace vmrelay;
using relaytest::waitUntil;

namespace {

// Records who ran, and whether anything of the queue ever ran at the same time.
class SerialRecorder {
public:
    void enter(int what)
    {
        if (inside_.exchange(true))
            overlapped_ = true;
        std::lock_guard<std::mutex> lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
        order_.push_back(what);
    }
    void leave() { inside_ = false; }
    bool overlapped() const { return overlapped_; }
    std::vector<int> order()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }
    bool oneThread()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& id : threads_) {
            if (id != threads_.front())
                return false;
        }
        return true;
    }

private:
    std::atomic<bool> inside_{false};
    std::atomic<bool> overlapped_{false};
    std::mutex mutex_;
    std::vector<std::thread::id> threads_;
    std::vector<int> order_;
};

TEST(PlatformQueues, TasksAndDescriptorEventsOfOneQueueRunOneAtATimeOnOneThread)
{
    auto platform = createVmPlatform();
    WorkQueuePtr queue = platform->createSerialQueue("org.kvplugins.vmrelay.test");
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ASSERT_EQ(::fcntl(pair[0], F_SETFL, O_NONBLOCK), 0); // the handler reads until it would block

    SerialRecorder recorder;
    std::atomic<int> bytesRead{0};
    auto source = platform->createReadSource(pair[0], queue);
    source->setEventHandler([&] {
        recorder.enter(-1);
        char buffer[64];
        ssize_t got;
        while ((got = ::read(pair[0], buffer, sizeof buffer)) > 0)
            bytesRead += static_cast<int>(got);
        recorder.leave();
    });
    source->resume();

    // Two threads post tasks while a third keeps the descriptor readable.
    constexpr int kTasksPerThread = 2000;
    std::atomic<int> tasksRun{0};
    auto post = [&](int base) {
        for (int i = 0; i < kTasksPerThread; ++i) {
            queue->async([&, what = base + i] {
                recorder.enter(what);
                ++tasksRun;
                recorder.leave();
            });
        }
    };
    std::thread first(post, 0);
    std::thread second(post, kTasksPerThread);
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i) {
            ASSERT_EQ(::write(pair[1], "x", 1), 1);
            std::this_thread::yield();
        }
    });
    first.join();
    second.join();
    writer.join();
    ASSERT_TRUE(waitUntil([&] { return tasksRun == 2 * kTasksPerThread && bytesRead == 500; }));
    source->cancel();

    EXPECT_FALSE(recorder.overlapped());
    EXPECT_TRUE(recorder.oneThread());
    // Each poster's tasks ran in the order it posted them.
    int lastOfFirst = -1, lastOfSecond = kTasksPerThread - 1;
    for (int what : recorder.order()) {
        if (what < 0)
            continue;
        int& last = what < kTasksPerThread ? lastOfFirst : lastOfSecond;
        EXPECT_EQ(what, last + 1);
        last = what;
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(PlatformQueues, TimedTasksRunByDueTimeAndAnIdleQueueWakesForNewWork)
{
    auto platform = createVmPlatform();
    WorkQueuePtr queue = platform->createSerialQueue("org.kvplugins.vmrelay.test");
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int what) {
        return [&, what] {
            std::lock_guard<std::mutex> lock(mutex);
            order.push_back(what);
        };
    };
    queue->asyncAfter(std::chrono::milliseconds(120), record(3));
    queue->asyncAfter(std::chrono::milliseconds(60), record(2));
    queue->async(record(1));
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return order.size() == 3;
    }));
    // The queue now sleeps with nothing due; work from this thread wakes it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    queue->sync(record(4));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

} // namespace
