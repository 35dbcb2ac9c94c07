/*
 * Runs posted tasks, delayed tasks and descriptor callbacks on the thread that calls run, around
 * one epoll instance. Work is handed in under a mutex, and an eventfd is written when the loop may
 * be blocked, which sleeping_ tells. Each pass takes the ready tasks as a batch, runs them
 * unlocked and then polls or blocks for descriptors. Watches are known by number, and each arm
 * asks for one report. The loop ends when it is closed or past its deadline and a pass finds
 * nothing ready.
 */
#include "eventloop.h"

#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace vmstandin {

EventLoop::EventLoop()
    : epoll_(::epoll_create1(EPOLL_CLOEXEC)), wakeFd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    struct epoll_event event = {};
    event.events = EPOLLIN;
    // Zero marks the wake-up descriptor in wait, so no watch may have this number; add returns it
    // for failure.
    event.data.u64 = 0;
    if (epoll_ < 0 || wakeFd_ < 0 || ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wakeFd_, &event) != 0) {
        std::perror("vmplatform: event loop");
        std::abort();
    }
}

EventLoop::~EventLoop()
{
    ::close(wakeFd_);
    ::close(epoll_);
}

void EventLoop::post(vmrelay::Task task)
{
    bool wakeUp;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ready_.push_back(std::move(task));
        // No wake-up gets lost: run sets the flag in the same locked section that found nothing
        // ready, so a later post sees it. If the write comes before epoll_wait starts, the eventfd
        // stays readable and the wait returns at once.
        wakeUp = sleeping_;
        sleeping_ = false; // one wake-up is enough
    }
    if (wakeUp)
        wake();
}

void EventLoop::postAfter(std::chrono::milliseconds delay, vmrelay::Task task)
{
    bool wakeUp;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        timed_.emplace(Clock::now() + delay, std::move(task));
        // Even a delayed task must wake the loop, whose current timeout was worked out without it
        // and may be unlimited.
        wakeUp = sleeping_;
        sleeping_ = false;
    }
    if (wakeUp)
        wake();
}

// Ready tasks, and those they post, still run after this; delayed tasks not yet due are left
// behind.
void EventLoop::close()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        sleeping_ = false;
    }
    wake();
}

void EventLoop::wake()
{
    // An eventfd adds up what is written, so several wake-ups merge into one. Only an interrupted
    // write is retried; a full counter is readable anyway.
    const std::uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

// The caller must hold the mutex. Returns when the next delayed task is due, or the maximum if
// none is left, which wait takes as no limit.
EventLoop::Clock::time_point EventLoop::promoteDueTasks(Clock::time_point now)
{
    while (!timed_.empty() && timed_.begin()->first <= now) {
        ready_.push_back(std::move(timed_.begin()->second));
        timed_.erase(timed_.begin());
    }
    return timed_.empty() ? Clock::time_point::max() : timed_.begin()->first;
}

// The deadline is tested only when nothing is ready, so a call with a past deadline still runs the
// tasks that are due.
void EventLoop::run(Clock::time_point deadline)
{
    for (;;) {
        std::deque<vmrelay::Task> batch;
        Clock::time_point until = Clock::time_point::min(); // do not wait: only look
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto now = Clock::now();
            const auto nextTimed = promoteDueTasks(now);
            // Leaves ready_ empty, so what a task posts goes into the next batch.
            batch.swap(ready_);
            if (batch.empty()) {
                if (closed_ || now >= deadline)
                    return;
                until = std::min(deadline, nextTimed);
                sleeping_ = true;
            }
        }
        // Each task, and what it captured, is gone before the next one starts.
        while (!batch.empty()) {
            vmrelay::Task task = std::move(batch.front());
            batch.pop_front();
            // Runs without the mutex, since a task may itself call post.
            task();
        }
        // Also reached after a batch, without blocking, so tasks that keep posting tasks cannot
        // starve the descriptors.
        wait(until);
    }
}

// Waits for readiness (at most until `until`) and runs the callbacks of the
// watches that are ready.
void EventLoop::wait(Clock::time_point until)
{
    int timeoutMs = 0;
    if (until == Clock::time_point::max()) {
        timeoutMs = -1;
    } else if (until != Clock::time_point::min()) {
        // Rounds up: with 0.4 ms left, truncation would give 0 and the loop would spin until the
        // time came.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        // A time already past becomes 0. A wait too long for an int is capped, and run simply
        // waits again.
        timeoutMs = static_cast<int>(std::clamp<long long>(left, 0, std::numeric_limits<int>::max()));
    }
    struct epoll_event events[64];
    const int count = ::epoll_wait(epoll_, events, 64, timeoutMs);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sleeping_ = false;
    }
    if (count < 0) {
        if (errno == EINTR)
            return;
        std::perror("vmplatform: epoll_wait");
        std::abort();
    }
    for (int i = 0; i < count; ++i) {
        if (events[i].data.u64 == 0) {
            std::uint64_t wakes;
            while (::read(wakeFd_, &wakes, sizeof wakes) < 0 && errno == EINTR) {
            }
            continue;
        }
        // The shared pointer keeps the callback alive while it runs, even if it removes its own
        // watch. Looking it up just before the call skips a watch that an earlier callback of the
        // same round removed.
        std::shared_ptr<vmrelay::Task> callback;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto it = watches_.find(events[i].data.u64);
            if (it != watches_.end())
                callback = it->second.callback;
        }
        if (callback)
            (*callback)();
    }
}

std::uint64_t EventLoop::add(int fd, vmrelay::Task callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Numbers are not reused, so a late event or arm for a removed watch cannot reach a newer one.
    const std::uint64_t watch = nextWatch_++;
    struct epoll_event event = {};
    event.events = EPOLLONESHOT; // quiet until armed, hang-ups included
    event.data.u64 = watch;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
        return 0;
    // An event may arrive before this entry exists, but wait needs the same mutex for its lookup
    // and so finds it.
    watches_.emplace(watch, Watch{fd, std::make_shared<vmrelay::Task>(std::move(callback))});
    return watch;
}

// EPOLLONESHOT disables the descriptor after one report, so a callback that wants more must arm
// again. An unknown number is ignored.
void EventLoop::arm(std::uint64_t watch, std::uint32_t epollEvents)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = watches_.find(watch);
    if (it == watches_.end())
        return;
    struct epoll_event event = {};
    event.events = epollEvents | EPOLLONESHOT;
    event.data.u64 = watch;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, it->second.fd, &event);
}

// Call this before closing the descriptor, which EPOLL_CTL_DEL needs open. It does not wait for a
// callback already running on the loop's thread.
void EventLoop::remove(std::uint64_t watch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = watches_.find(watch);
    if (it == watches_.end())
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    watches_.erase(it);
}

} // namespace vmstandin
