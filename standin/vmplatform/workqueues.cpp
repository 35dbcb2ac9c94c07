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

} // namespace

ThreadQueue::ThreadQueue(const std::string& label) : state_(std::make_shared<State>())
{
    thread_ = std::thread(&ThreadQueue::run, state_);
    // Thread names hold 15 characters: keep the end of the label.
    const std::string name = label.size() > 15 ? label.substr(label.size() - 15) : label;
    pthread_setname_np(thread_.native_handle(), name.c_str());
}

ThreadQueue::~ThreadQueue()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->closing = true;
    }
    state_->wake.notify_one();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void ThreadQueue::async(vmrelay::Task task)
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

void ThreadQueue::sync(const vmrelay::Task& task)
{
    runAndWait(*this, task);
}

void ThreadQueue::run(const std::shared_ptr<State>& state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->wake.wait(lock, [&] { return !state->tasks.empty() || state->closing; });
        if (state->tasks.empty())
            return; // closing, and nothing left
        vmrelay::Task task = std::move(state->tasks.front());
        state->tasks.pop_front();
        lock.unlock();
        task();
        task = nullptr; // what it captured goes now, outside the lock
        lock.lock();
    }
}

void MainQueue::async(vmrelay::Task task)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void MainQueue::sync(const vmrelay::Task& task)
{
    runAndWait(*this, task);
}

void MainQueue::runFor(std::chrono::milliseconds slice)
{
    const auto deadline = std::chrono::steady_clock::now() + slice;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (!wake_.wait_until(lock, deadline, [this] { return !tasks_.empty(); }))
            return;
        vmrelay::Task task = std::move(tasks_.front());
        tasks_.pop_front();
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
    }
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
