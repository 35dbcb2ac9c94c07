#pragma once

#include "vmplatform.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vmstandin {

// A serial queue with a thread of its own. The queue may go away from inside
// one of its own tasks: the thread then finishes what is queued and ends.
class ThreadQueue : public vmrelay::WorkQueue {
public:
    explicit ThreadQueue(const std::string& label);
    ~ThreadQueue() override;

    void async(vmrelay::Task task) override;
    void sync(const vmrelay::Task& task) override;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<vmrelay::Task> tasks;
        bool closing = false;
    };
    static void run(const std::shared_ptr<State>& state);

    std::shared_ptr<State> state_;
    std::thread thread_;
};

// The main queue: its tasks run on the main thread inside runFor().
class MainQueue : public vmrelay::WorkQueue {
public:
    void async(vmrelay::Task task) override;
    void sync(const vmrelay::Task& task) override;
    void runFor(std::chrono::milliseconds slice);

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<vmrelay::Task> tasks_;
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
