#pragma once

#include "consolelog.h"
#include "pycellbridge.h"
#include "relayconstants.h"
#include "uniquefd.h"
#include "vmplatform.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vmrelay {

// Configures and runs the guest machine and its loopback listener, and keeps
// one bridge per relayed connection. Used from the main thread; the machine is
// only touched on its own queue.
class VmrelayRunner : public std::enable_shared_from_this<VmrelayRunner> {
public:
    // `startLimit` bounds the wait for the machine to start.
    static std::shared_ptr<VmrelayRunner> create(VmPlatform& platform,
                                                 std::chrono::milliseconds startLimit = kStartLimit);
    ~VmrelayRunner();
    VmrelayRunner(const VmrelayRunner&) = delete;
    VmrelayRunner& operator=(const VmrelayRunner&) = delete;

    // `cacheDir` is accepted and has no effect.
    bool configureWithImageDir(const std::string& imageDir, const std::string& synopsysDir,
                               const std::string& scriptsDir, const std::string& cacheDir, VmError* error);
    bool startWithError(VmError* error);
    bool listenHostPort(std::uint16_t port, VmError* error);
    // Cancels the listener and stops the machine, waiting for it at most 5 s.
    void stop();
    // The platform's notice that the machine stopped with an error.
    void virtualMachineDidStopWithError(const VmError& error);

    std::uint32_t guestVsockPort() const { return guestVsockPort_; }
    GuestSocketDevice* socketDevice() const { return socketDevice_; }
    std::shared_ptr<TcpListener> listener() const { return listener_; }
    // Open bridges; closed ones are let go (main thread only).
    const std::vector<std::shared_ptr<PyCellBridge>>& bridges() const { return bridges_; }

private:
    VmrelayRunner(VmPlatform& platform, std::chrono::milliseconds startLimit);

    void recordConsole();
    void handleNewConnection(const TcpConnectionPtr& tcp);
    void bridgeConnection(const TcpConnectionPtr& tcp, const GuestConnectionPtr& vsock);
    void forgetBridge(const PyCellBridge* bridge);

    VmPlatform& platform_;
    const std::chrono::milliseconds startLimit_;
    const std::uint32_t guestVsockPort_ = kGuestVsockPort;
    WorkQueuePtr vmQueue_;
    std::unique_ptr<VirtualMachine> vm_;
    GuestSocketDevice* socketDevice_ = nullptr;
    std::shared_ptr<TcpListener> listener_;
    std::vector<std::shared_ptr<PyCellBridge>> bridges_;
    UniqueFd consoleMaster_;
    std::unique_ptr<ConsoleRecorder> console_; // reads consoleMaster_, so goes first
};

} // namespace vmrelay
