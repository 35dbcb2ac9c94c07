#pragma once

// Work queues, descriptor sources and semaphores on libdispatch.
#include "vmplatform.h"

#include <dispatch/dispatch.h>

#include <mutex>

namespace vmmacos {

class DispatchWorkQueue : public vmrelay::WorkQueue {
public:
    explicit DispatchWorkQueue(dispatch_queue_t queue) : queue_(queue) {}
    void async(vmrelay::Task task) override;
    void asyncAfter(std::chrono::milliseconds delay, vmrelay::Task task) override;
    void sync(const vmrelay::Task& task) override;
    dispatch_queue_t native() const { return queue_; }

private:
    dispatch_queue_t queue_;
};

// The dispatch queue behind a queue of this platform.
dispatch_queue_t nativeQueue(const vmrelay::WorkQueuePtr& queue);

class DispatchSemaphore : public vmrelay::Semaphore {
public:
    void signal() override;
    void wait() override;
    bool waitFor(std::chrono::milliseconds limit) override;

private:
    dispatch_semaphore_t semaphore_ = dispatch_semaphore_create(0);
};

// A read or write source. Dispatch counts suspensions and refuses to release
// a suspended source, so the state is kept here and cancel leaves it resumed.
class DispatchDescriptorSource : public vmrelay::DescriptorSource {
public:
    DispatchDescriptorSource(int fd, dispatch_source_type_t type, dispatch_queue_t queue);
    ~DispatchDescriptorSource() override;
    void setEventHandler(vmrelay::Task handler) override;
    void setCancelHandler(vmrelay::Task handler) override;
    void resume() override;
    void suspend() override;
    void cancel() override;

private:
    std::mutex mutex_;
    dispatch_source_t source_;
    bool resumed_ = false;
    bool cancelled_ = false;
};

// Serves the main queue through the main run loop for at most `slice`.
void runMainRunLoop(std::chrono::milliseconds slice);

} // namespace vmmacos
