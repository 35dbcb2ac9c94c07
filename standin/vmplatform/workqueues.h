#pragma once

#include "vmplatform.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace vmstandin {

// Tasks in submission order, plus tasks due at a time.
class TaskList {
public:
    using Clock = std::chrono::steady_clock;

    void post(vmrelay::Task task);
    void postAfter(std::chrono::milliseconds delay, vmrelay::Task task);
    // Once closed, next() gives what is left to run now and then nothing;
    // timed tasks not yet due are dropped.
    void close();
    // The next task to run, waiting for one until `deadline`; empty when the
    // deadline passed or the list is closed and drained.
    vmrelay::Task next(Clock::time_point deadline);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<vmrelay::Task> ready_;
    std::multimap<Clock::time_point, vmrelay::Task> timed_;
    bool closed_ = false;
};

// A serial queue with a thread of its own. The queue may go away from inside
// one of its own tasks: the thread then finishes what is queued and ends.
class ThreadQueue : public vmrelay::WorkQueue {
public:
    explicit ThreadQueue(const std::string& label);
    ~ThreadQueue() override;

    void async(vmrelay::Task task) override { tasks_->post(std::move(task)); }
    void asyncAfter(std::chrono::milliseconds delay, vmrelay::Task task) override
    {
        tasks_->postAfter(delay, std::move(task));
    }
    void sync(const vmrelay::Task& task) override;

private:
    std::shared_ptr<TaskList> tasks_ = std::make_shared<TaskList>();
    std::thread thread_;
};

// The main queue: its tasks run on the main thread inside runFor().
class MainQueue : public vmrelay::WorkQueue {
public:
    void async(vmrelay::Task task) override { tasks_.post(std::move(task)); }
    void asyncAfter(std::chrono::milliseconds delay, vmrelay::Task task) override
    {
        tasks_.postAfter(delay, std::move(task));
    }
    void sync(const vmrelay::Task& task) override;
    void runFor(std::chrono::milliseconds slice);

private:
    TaskList tasks_;
};

class CountingSemaphore : public vmrelay::Semaphore {
public:
    void signal() override;
    void wait() override;
    bool waitFor(std::chrono::milliseconds limit) override;

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned count_ = 0;
};

} // namespace vmstandin
