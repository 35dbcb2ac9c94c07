#include "dispatchprimitives.h"

#include <CoreFoundation/CoreFoundation.h>

#include <unistd.h>

#include <algorithm>

namespace vmmacos {

namespace {

dispatch_time_t after(std::chrono::milliseconds delay)
{
    return dispatch_time(DISPATCH_TIME_NOW, static_cast<int64_t>(delay.count()) * static_cast<int64_t>(NSEC_PER_MSEC));
}

} // namespace

void DispatchWorkQueue::async(vmrelay::Task task)
{
    dispatch_async(queue_, ^{
      task();
    });
}

void DispatchWorkQueue::asyncAfter(std::chrono::milliseconds delay, vmrelay::Task task)
{
    dispatch_after(after(delay), queue_, ^{
      task();
    });
}

void DispatchWorkQueue::sync(const vmrelay::Task& task)
{
    const vmrelay::Task* run = &task;
    dispatch_sync(queue_, ^{
      (*run)();
    });
}

dispatch_queue_t nativeQueue(const vmrelay::WorkQueuePtr& queue)
{
    return static_cast<const DispatchWorkQueue&>(*queue).native();
}

void DispatchSemaphore::signal()
{
    dispatch_semaphore_signal(semaphore_);
}

void DispatchSemaphore::wait()
{
    dispatch_semaphore_wait(semaphore_, DISPATCH_TIME_FOREVER);
}

bool DispatchSemaphore::waitFor(std::chrono::milliseconds limit)
{
    return dispatch_semaphore_wait(semaphore_, after(limit)) == 0;
}

DispatchDescriptorSource::DispatchDescriptorSource(int fd, dispatch_source_type_t type, dispatch_queue_t queue)
    : source_(dispatch_source_create(type, static_cast<uintptr_t>(fd), 0, queue))
{
}

DispatchDescriptorSource::~DispatchDescriptorSource()
{
    cancel();
}

void DispatchDescriptorSource::setEventHandler(vmrelay::Task handler)
{
    dispatch_source_set_event_handler(source_, ^{
      handler();
    });
}

// Dispatch watches the descriptor until this handler has run: it is where the
// owner may close it.
void DispatchDescriptorSource::setCancelHandler(vmrelay::Task handler)
{
    dispatch_source_set_cancel_handler(source_, ^{
      handler();
    });
}

void DispatchDescriptorSource::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || resumed_)
        return;
    resumed_ = true;
    dispatch_resume(source_);
}

void DispatchDescriptorSource::suspend()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_ || !resumed_)
        return;
    resumed_ = false;
    dispatch_suspend(source_);
}

void DispatchDescriptorSource::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_)
        return;
    cancelled_ = true;
    dispatch_source_cancel(source_);
    if (!resumed_) {
        resumed_ = true;
        dispatch_resume(source_); // lets the cancellation finish; a suspended source may not be released
    }
}

void runMainRunLoop(std::chrono::milliseconds slice)
{
    const CFAbsoluteTime deadline = CFAbsoluteTimeGetCurrent() + slice.count() / 1000.0;
    for (;;) {
        const CFTimeInterval left = deadline - CFAbsoluteTimeGetCurrent();
        if (left <= 0)
            return;
        // With nothing attached the run loop returns at once: wait a little
        // rather than spin, and look again.
        if (CFRunLoopRunInMode(kCFRunLoopDefaultMode, left, true) == kCFRunLoopRunFinished)
            usleep(static_cast<useconds_t>(std::min(left, 0.01) * 1e6));
    }
}

} // namespace vmmacos
