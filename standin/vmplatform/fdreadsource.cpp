/*
 * Turns reactor events into handler runs on a queue. The reactor thread only queues deliver(),
 * which runs the handler and then arms the watch for the next event. resumed_ and cancelled_,
 * guarded by mutex_, decide whether that cycle goes on.
 */
#include "fdreadsource.h"

#include "eventreactor.h"

#include <sys/epoll.h>

namespace vmstandin {

std::shared_ptr<FdReadSource> FdReadSource::create(int fd, vmrelay::WorkQueuePtr queue)
{
    std::shared_ptr<FdReadSource> source(new FdReadSource(fd, std::move(queue)));
    std::weak_ptr<FdReadSource> weak = source;
    // The callback holds the queue itself, so the reactor thread need not lock the weak pointer:
    // dropping the last reference there would run the destructor, whose remove() needs the lock
    // that thread holds.
    vmrelay::WorkQueuePtr target = source->queue_;
    source->watch_ = EventReactor::instance().add(fd, [weak, target] {
        target->async([weak] {
            if (auto self = weak.lock())
                self->deliver();
        });
    });
    return source;
}

FdReadSource::FdReadSource(int fd, vmrelay::WorkQueuePtr queue) : fd_(fd), queue_(std::move(queue)) {}

FdReadSource::~FdReadSource()
{
    cancel();
}

void FdReadSource::setEventHandler(vmrelay::Task handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void FdReadSource::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || resumed_)
        return;
    resumed_ = true;
    EventReactor::instance().arm(watch_, EPOLLIN | EPOLLRDHUP);
}

void FdReadSource::suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The watch stays armed; an event that still comes ends in deliver() without a new arm().
    resumed_ = false;
}

void FdReadSource::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return;
    cancelled_ = true;
    EventReactor::instance().remove(watch_);
}

void FdReadSource::deliver()
{
    vmrelay::Task handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_ || !resumed_)
            return; // resume() arms it again
        handler = handler_;
    }
    // Runs unlocked, so the handler may itself call suspend() or cancel(); the state is read again
    // afterwards.
    if (handler)
        handler();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cancelled_ && resumed_)
        EventReactor::instance().arm(watch_, EPOLLIN | EPOLLRDHUP);
}

} // namespace vmstandin
