#pragma once

#include "eventloop.h"
#include "vmplatform.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vmstandin {

// A queue of this platform: tasks and descriptor callbacks run by one event loop.
class LoopQueue : public vmrelay::WorkQueue {
public:
    void async(vmrelay::Task task) override { loop_->post(std::move(task)); }
    void asyncAfter(std::chrono::milliseconds delay, vmrelay::Task task) override
    {
        loop_->postAfter(delay, std::move(task));
    }
    void sync(const vmrelay::Task& task) override;
    const std::shared_ptr<EventLoop>& loop() const { return loop_; }

protected:
    std::shared_ptr<EventLoop> loop_ = std::make_shared<EventLoop>();
};

// The loop behind a queue of this platform, where descriptors whose events go
// to that queue are watched.
std::shared_ptr<EventLoop> loopOf(const vmrelay::WorkQueuePtr& queue);

// A serial queue with a thread of its own. The queue may go away from inside
// one of its own tasks: the thread then finishes what is ready and ends.
class ThreadQueue : public LoopQueue {
public:
    explicit ThreadQueue(const std::string& label);
    ~ThreadQueue() override;

private:
    std::thread thread_;
};

// The main queue: its tasks run on the main thread inside runFor().
class MainQueue : public LoopQueue {
public:
    void runFor(std::chrono::milliseconds slice);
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
