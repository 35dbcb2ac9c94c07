/*
 * Multiplexes descriptor readiness onto one background thread. add() registers a descriptor and
 * hands out an id, arm() asks for one report, and run() looks that id up in watches_ and calls
 * back. One mutex covers the map and the callbacks, so a callback that called add(), arm() or
 * remove() would deadlock.
 */
#include "eventreactor.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace vmstandin {

EventReactor& EventReactor::instance()
{
    // Never destroyed: its thread runs until the process ends.
    static EventReactor* reactor = new EventReactor;
    return *reactor;
}

EventReactor::EventReactor() : epoll_(::epoll_create1(EPOLL_CLOEXEC))
{
    if (epoll_ < 0) {
        std::perror("epoll_create1");
        std::abort();
    }
    // Started last, once epoll_ is valid, because run() uses it at once.
    std::thread([this] { run(); }).detach();
}

std::uint64_t EventReactor::add(int fd, Callback callback)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const std::uint64_t watch = nextWatch_++;
    struct epoll_event event = {};
    event.events = EPOLLONESHOT; // quiet until armed, hang-ups included
    event.data.u64 = watch;
    // Ids start at 1, which leaves 0 free to report failure.
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event) != 0)
        return 0;
    watches_.emplace(watch, Watch{fd, std::move(callback)});
    return watch;
}

void EventReactor::arm(std::uint64_t watch, std::uint32_t epollEvents)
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

void EventReactor::remove(std::uint64_t watch)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = watches_.find(watch);
    if (it == watches_.end())
        return;
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, it->second.fd, nullptr);
    watches_.erase(it);
}

void EventReactor::run()
{
    struct epoll_event events[64];
    for (;;) {
        const int count = ::epoll_wait(epoll_, events, 64, -1);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            std::perror("epoll_wait");
            std::abort();
        }
        // Taken only after the wait, or add() and arm() would block while the thread sleeps.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int i = 0; i < count; ++i) {
            // An event already fetched may belong to a watch removed since; ids are not reused, so
            // the lookup then finds nothing.
            const auto it = watches_.find(events[i].data.u64);
            if (it != watches_.end())
                it->second.callback();
        }
    }
}

} // namespace vmstandin
