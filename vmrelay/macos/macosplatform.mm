// The platform side of vmrelay on macOS: Virtualization, Network and dispatch.
#include "dispatchprimitives.h"
#include "networklistener.h"
#include "virtualmachine.h"

namespace vmmacos {

namespace {

class MacosPlatform : public vmrelay::VmPlatform {
public:
    vmrelay::WorkQueuePtr createSerialQueue(const std::string& label) override
    {
        return std::make_shared<DispatchWorkQueue>(dispatch_queue_create(label.c_str(), DISPATCH_QUEUE_SERIAL));
    }
    vmrelay::WorkQueuePtr mainQueue() override { return mainQueue_; }
    void runMainLoop(std::chrono::milliseconds slice) override { runMainRunLoop(slice); }
    std::shared_ptr<vmrelay::Semaphore> createSemaphore() override { return std::make_shared<DispatchSemaphore>(); }
    std::shared_ptr<vmrelay::DescriptorSource> createReadSource(int fd, vmrelay::WorkQueuePtr queue) override
    {
        return std::make_shared<DispatchDescriptorSource>(fd, DISPATCH_SOURCE_TYPE_READ, nativeQueue(queue));
    }
    std::shared_ptr<vmrelay::DescriptorSource> createWriteSource(int fd, vmrelay::WorkQueuePtr queue) override
    {
        return std::make_shared<DispatchDescriptorSource>(fd, DISPATCH_SOURCE_TYPE_WRITE, nativeQueue(queue));
    }
    std::shared_ptr<vmrelay::TcpListener> createListener(const std::string& host, std::uint16_t port,
                                                         vmrelay::VmError* error) override
    {
        return NetworkListener::create(host, port, error);
    }
    vmrelay::VmLimits limits() const override { return virtualMachineLimits(); }
    std::unique_ptr<vmrelay::VirtualMachine> createMachine(const vmrelay::VmDescription& description,
                                                           vmrelay::WorkQueuePtr queue, StopNotification onStop,
                                                           vmrelay::VmError* error) override
    {
        return createVirtualMachine(description, std::move(queue), std::move(onStop), error);
    }

private:
    vmrelay::WorkQueuePtr mainQueue_ = std::make_shared<DispatchWorkQueue>(dispatch_get_main_queue());
};

} // namespace

} // namespace vmmacos

std::unique_ptr<vmrelay::VmPlatform> vmrelay::createVmPlatform()
{
    return std::make_unique<vmmacos::MacosPlatform>();
}
