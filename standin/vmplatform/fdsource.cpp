/*
 * Runs a handler on a queue's event loop whenever a descriptor is ready. create() registers a
 * duplicate, resume() arms it, and deliver() runs the handler and arms it again until suspend() or
 * cancel() intervenes. cancel() ends the source for good, and the destructor goes through it too.
 */
#include "fdsource.h"

#include "workqueues.h"

#include <fcntl.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace vmstandin {

std::shared_ptr<FdSource> FdSource::create(int fd, Readiness readiness, vmrelay::WorkQueuePtr queue)
{
    const std::uint32_t events = readiness == Readiness::Readable ? EPOLLIN | EPOLLRDHUP : EPOLLOUT;
    std::shared_ptr<FdSource> source(new FdSource(events, loopOf(queue)));
    // epoll refuses a descriptor number it already holds, so a second source on one socket needs a
    // number of its own.
    source->watched_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    std::weak_ptr<FdSource> weak = source;
    source->watch_ = source->loop_->add(source->watched_, [weak] {
        if (auto self = weak.lock())
            self->deliver();
    });
    return source;
}

FdSource::FdSource(std::uint32_t events, std::shared_ptr<EventLoop> loop)
    : events_(events), loop_(std::move(loop))
{
}

FdSource::~FdSource()
{
    cancel();
}

void FdSource::setEventHandler(vmrelay::Task handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void FdSource::setCancelHandler(vmrelay::Task handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    cancelHandler_ = std::move(handler);
}

void FdSource::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || resumed_)
        return;
    resumed_ = true;
    loop_->arm(watch_, events_);
}

void FdSource::suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    resumed_ = false;
}

void FdSource::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return;
    cancelled_ = true;
    // Unregistered before the close: epoll tracks the open file, which the caller's descriptor can
    // keep alive, so closing the duplicate alone could leave the registration behind.
    loop_->remove(watch_);
    if (watched_ >= 0)
        ::close(watched_);
    watched_ = -1;
    if (cancelHandler_)
        loop_->post(std::move(cancelHandler_));
}

void FdSource::deliver()
{
    vmrelay::Task handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_ || !resumed_)
            return; // resume() arms it again
        // Copied, so a setEventHandler() call made during the run cannot destroy the handler being
        // executed.
        handler = handler_;
    }
    if (handler)
        handler();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!cancelled_ && resumed_)
        loop_->arm(watch_, events_);
}

} // namespace vmstandin
