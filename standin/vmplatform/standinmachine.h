#pragma once

#include "vmplatform.h"

#include <memory>
#include <string>
#include <thread>

namespace vmstandin {

// The stand-in virtual machine: "booting" starts the guest program with the
// console's terminal as its standard streams, hands it the kernel, RAM disk,
// root disk, command line and shared folders, and waits for it to report
// ready (or a boot failure) on a status pipe. The guest serves its socket
// ports as Unix-domain sockets in a private folder of this machine.
class StandinMachine : public vmrelay::VirtualMachine {
public:
    static std::unique_ptr<StandinMachine> create(const vmrelay::VmDescription& description,
                                                  const vmrelay::VmLimits& limits, vmrelay::WorkQueuePtr queue,
                                                  vmrelay::VmPlatform::StopNotification onStop,
                                                  vmrelay::VmError* error);
    ~StandinMachine() override;

    void start(Completion completion) override;
    void stop(Completion completion) override;
    bool isRunning() const override;
    bool canStop() const override;
    vmrelay::GuestSocketDevice* socketDevice() override;

    struct Shared;

private:
    StandinMachine(const vmrelay::VmDescription& description, vmrelay::WorkQueuePtr queue,
                   vmrelay::VmPlatform::StopNotification onStop);

    std::shared_ptr<Shared> shared_;
    std::unique_ptr<vmrelay::GuestSocketDevice> socketDevice_;
    std::thread monitor_;
};

} // namespace vmstandin
