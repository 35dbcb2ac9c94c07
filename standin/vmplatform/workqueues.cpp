/*
 * Runs tasks on event loops, either on a thread of the queue's own or in slices on the caller's
 * thread, and adds a counting semaphore. Tasks go through async() into the loop, and sync() is
 * built on top of it. Destroying a ThreadQueue closes its loop before it deals with the thread.
 */
#include "workqueues.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <future>

namespace vmstandin {

void LoopQueue::sync(const vmrelay::Task& task)
{
    // The task may refer to these locals because the wait outlasts it. Called from the queue's own
    // thread, this would wait for itself forever.
    std::promise<void> done;
    async([&task, &done] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

std::shared_ptr<EventLoop> loopOf(const vmrelay::WorkQueuePtr& queue)
{
    const auto* ours = dynamic_cast<const LoopQueue*>(queue.get());
    if (!ours) {
        std::fprintf(stderr, "vmplatform: a queue that this platform did not make\n");
        std::abort();
    }
    return ours->loop();
}

ThreadQueue::ThreadQueue(const std::string& label)
{
    thread_ = std::thread([loop = loop_] { loop->run(EventLoop::Clock::time_point::max()); });
    // Thread names hold 15 characters: keep the end of the label.
    const std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

ThreadQueue::~ThreadQueue()
{
    loop_->close();
    // A thread cannot join itself, so a queue destroyed by its own task lets the thread go; the
    // thread's share in the loop keeps that alive.
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void MainQueue::runFor(std::chrono::milliseconds slice)
{
    loop_->run(EventLoop::Clock::now() + slice);
}

void CountingSemaphore::signal()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
    }
    wake_.notify_one();
}

void CountingSemaphore::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait(lock, [this] { return count_ > 0; });
    --count_;
}

bool CountingSemaphore::waitFor(std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_for(lock, limit, [this] { return count_ > 0; }))
        return false;
    --count_;
    return true;
}

} // namespace vmstandin
