#include "workqueues.h"

#include <pthread.h>

#include <future>

namespace vmstandin {

namespace {

// Runs `task` on `queue` and waits; shared by both kinds of queue.
void runAndWait(vmrelay::WorkQueue& queue, const vmrelay::Task& task)
{
    std::promise<void> done;
    queue.async([&task, &done] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

// Runs one task; what it captured goes before the caller looks for the next.
void runOnce(vmrelay::Task task)
{
    task();
}

} // namespace

void TaskList::post(vmrelay::Task task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskList::postAfter(std::chrono::milliseconds delay, vmrelay::Task task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timed_.emplace(Clock::now() + delay, std::move(task));
    }
    wake_.notify_one();
}

void TaskList::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    wake_.notify_one();
}

vmrelay::Task TaskList::next(Clock::time_point deadline)
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto now = Clock::now();
        while (!timed_.empty() && timed_.begin()->first <= now) {
            ready_.push_back(std::move(timed_.begin()->second));
            timed_.erase(timed_.begin());
        }
        if (!ready_.empty()) {
            vmrelay::Task task = std::move(ready_.front());
            ready_.pop_front();
            return task;
        }
        if (closed_ || now >= deadline)
            return {};
        const auto wakeAt = timed_.empty() ? deadline : std::min(deadline, timed_.begin()->first);
        if (wakeAt == Clock::time_point::max())
            wake_.wait(lock); // a wait until "forever" would overflow the clock
        else
            wake_.wait_until(lock, wakeAt);
    }
}

ThreadQueue::ThreadQueue(const std::string& label)
{
    thread_ = std::thread([tasks = tasks_] {
        while (vmrelay::Task task = tasks->next(TaskList::Clock::time_point::max()))
            runOnce(std::move(task));
    });
    // Thread names hold 15 characters: keep the end of the label.
    const std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

ThreadQueue::~ThreadQueue()
{
    tasks_->close();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void ThreadQueue::sync(const vmrelay::Task& task)
{
    runAndWait(*this, task);
}

void MainQueue::sync(const vmrelay::Task& task)
{
    runAndWait(*this, task);
}

void MainQueue::runFor(std::chrono::milliseconds slice)
{
    const auto deadline = TaskList::Clock::now() + slice;
    while (vmrelay::Task task = tasks_.next(deadline))
        runOnce(std::move(task));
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
