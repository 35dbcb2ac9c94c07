#pragma once

#include "vmplatform.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace vmstandin {

// Readability of a descriptor, reported on a queue: while resumed, the handler
// runs each time data or end of file is waiting (level-triggered, like the
// platform's read sources).
class FdReadSource : public vmrelay::ReadSource, public std::enable_shared_from_this<FdReadSource> {
public:
    static std::shared_ptr<FdReadSource> create(int fd, vmrelay::WorkQueuePtr queue);
    ~FdReadSource() override;

    void setEventHandler(vmrelay::Task handler) override;
    void resume() override;
    void suspend() override;
    void cancel() override;

private:
    FdReadSource(int fd, vmrelay::WorkQueuePtr queue);
    void deliver();

    const int fd_;
    const vmrelay::WorkQueuePtr queue_;
    std::mutex mutex_;
    vmrelay::Task handler_;
    std::uint64_t watch_ = 0;
    bool resumed_ = false;
    bool cancelled_ = false;
};

} // namespace vmstandin
