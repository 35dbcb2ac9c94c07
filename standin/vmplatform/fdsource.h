#pragma once

#include "eventloop.h"
#include "vmplatform.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vmstandin {

// Readiness of a descriptor, reported on a queue: while resumed, the handler
// runs each time the descriptor is ready (readable: data or end of file
// waiting; writable: room to write), level-triggered like the platform's
// sources. The descriptor is watched by the queue's own event loop, so the
// handler runs straight from the wait. Each source watches its own duplicate
// of the descriptor, so a reading and a writing source can watch one socket.
// As with the platform's sources, the cancel handler does not run inside
// cancel() but later on the queue, after an event handler under way.
class FdSource : public vmrelay::DescriptorSource, public std::enable_shared_from_this<FdSource> {
public:
    enum class Readiness { Readable, Writable };
    static std::shared_ptr<FdSource> create(int fd, Readiness readiness, vmrelay::WorkQueuePtr queue);
    ~FdSource() override;

    void setEventHandler(vmrelay::Task handler) override;
    void setCancelHandler(vmrelay::Task handler) override;
    void resume() override;
    void suspend() override;
    void cancel() override;

private:
    FdSource(std::uint32_t events, std::shared_ptr<EventLoop> loop);
    void deliver();

    const std::uint32_t events_;
    int watched_ = -1; // our duplicate of the descriptor
    const std::shared_ptr<EventLoop> loop_;
    std::mutex mutex_;
    vmrelay::Task handler_;
    vmrelay::Task cancelHandler_;
    std::uint64_t watch_ = 0;
    bool resumed_ = false;
    bool cancelled_ = false;
};

} // namespace vmstandin
