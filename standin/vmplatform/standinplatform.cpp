// The Linux stand-in for the platform side of vmrelay: queues on threads,
// readiness through an epoll loop per queue, TCP on non-blocking sockets, and a
// "virtual machine" that runs the guest test program.
#include "fdsource.h"
#include "socketlistener.h"
#include "standinmachine.h"
#include "workqueues.h"

#include <thread>

namespace vmstandin {

namespace {

// Every queue comes from here as a LoopQueue, and a listener depends on that: it finds its event
// loop through loopOf(), which aborts on any other kind of queue.
class StandinPlatform : public vmrelay::VmPlatform {
public:
    vmrelay::WorkQueuePtr createSerialQueue(const std::string& label) override
    {
        return std::make_shared<ThreadQueue>(label);
    }
    vmrelay::WorkQueuePtr mainQueue() override { return mainQueue_; }
    // Tasks on the main queue run only during such a call; whatever is posted between two calls
    // waits for the next.
    void runMainLoop(std::chrono::milliseconds slice) override { mainQueue_->runFor(slice); }
    std::shared_ptr<vmrelay::Semaphore> createSemaphore() override { return std::make_shared<CountingSemaphore>(); }
    std::shared_ptr<vmrelay::DescriptorSource> createReadSource(int fd, vmrelay::WorkQueuePtr queue) override
    {
        return FdSource::create(fd, FdSource::Readiness::Readable, std::move(queue));
    }
    std::shared_ptr<vmrelay::DescriptorSource> createWriteSource(int fd, vmrelay::WorkQueuePtr queue) override
    {
        return FdSource::create(fd, FdSource::Readiness::Writable, std::move(queue));
    }
    std::shared_ptr<vmrelay::TcpListener> createListener(const std::string& host, std::uint16_t port,
                                                         vmrelay::VmError* error) override
    {
        // A null result means a bad address or no socket. A port already in use shows up later, as
        // a Failed state after start().
        return SocketListener::create(host, port, error);
    }
    vmrelay::VmLimits limits() const override
    {
        vmrelay::VmLimits limits;
        limits.minimumProcessorCount = 1;
        // hardware_concurrency() may return 0 when the number is unknown; the maximum is then 1,
        // so that the range from 1 is never empty.
        limits.maximumProcessorCount = std::max(1u, std::thread::hardware_concurrency());
        // 128 shifted left by 20 bits is 134217728 bytes, or 128 MiB.
        limits.minimumMemorySize = 128ULL << 20;
        return limits;
    }
    std::unique_ptr<vmrelay::VirtualMachine> createMachine(const vmrelay::VmDescription& description,
                                                           vmrelay::WorkQueuePtr queue, StopNotification onStop,
                                                           vmrelay::VmError* error) override
    {
        // The machine is checked against the same limits that callers can ask for.
        return StandinMachine::create(description, limits(), std::move(queue), std::move(onStop), error);
    }

private:
    std::shared_ptr<MainQueue> mainQueue_ = std::make_shared<MainQueue>();
};

} // namespace

} // namespace vmstandin

std::unique_ptr<vmrelay::VmPlatform> vmrelay::createVmPlatform()
{
    return std::make_unique<vmstandin::StandinPlatform>();
}
