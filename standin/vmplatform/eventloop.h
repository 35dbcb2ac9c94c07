#pragma once

#include "vmplatform.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vmstandin {

// What runs one serial queue of the stand-in: tasks in submission order, tasks
// due at a time, and readiness of descriptors (epoll), all on the thread that
// runs the loop. A descriptor's callback runs on that thread itself, as a
// dispatch source's handler runs on its target queue, so readiness costs no
// hand-over between threads. Interest is one-shot: a watch reports once per
// arm(). A callback already under way when remove() is called from another
// thread may still run to its end; callbacks hold only weak references to
// what they serve.
class EventLoop {
public:
    using Clock = std::chrono::steady_clock;

    EventLoop();
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    void post(vmrelay::Task task);
    void postAfter(std::chrono::milliseconds delay, vmrelay::Task task);
    // Once closed, run() finishes the tasks that are ready and returns; timed
    // tasks not yet due are dropped.
    void close();
    // Runs tasks and descriptor callbacks until `deadline` passes, or until the
    // loop is closed and drained.
    void run(Clock::time_point deadline);

    // Returns 0 when the descriptor cannot be watched.
    std::uint64_t add(int fd, vmrelay::Task callback);
    void arm(std::uint64_t watch, std::uint32_t epollEvents);
    void remove(std::uint64_t watch);

private:
    // Moves due timed tasks to the ready ones; gives the time of the next one.
    Clock::time_point promoteDueTasks(Clock::time_point now);
    void wait(Clock::time_point until);
    void wake();

    struct Watch {
        int fd;
        std::shared_ptr<vmrelay::Task> callback;
    };

    int epoll_ = -1;
    int wakeFd_ = -1; // an eventfd, watched as watch 0
    std::mutex mutex_;
    std::deque<vmrelay::Task> ready_;
    std::multimap<Clock::time_point, vmrelay::Task> timed_;
    bool closed_ = false;
    bool sleeping_ = false; // in epoll_wait: a new task must wake it
    std::uint64_t nextWatch_ = 1;
    std::unordered_map<std::uint64_t, Watch> watches_;
};

} // namespace vmstandin
