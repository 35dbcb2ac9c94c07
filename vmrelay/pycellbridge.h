#pragma once

#include "vmplatform.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vmrelay {

// One relayed connection: copies the client's bytes to the guest connection and
// the guest's bytes back, on its own serial queue, until either side ends.
// Every piece of its work runs on that queue; completions that arrive after the
// bridge has gone or closed do nothing.
class PyCellBridge : public std::enable_shared_from_this<PyCellBridge> {
public:
    // `onClosed` runs on the bridge's queue once, from closeBoth.
    static std::shared_ptr<PyCellBridge> initWithTcp(VmPlatform& platform, TcpConnectionPtr tcp,
                                                     GuestConnectionPtr vsock,
                                                     std::function<void(PyCellBridge*)> onClosed = {});
    ~PyCellBridge();
    PyCellBridge(const PyCellBridge&) = delete;
    PyCellBridge& operator=(const PyCellBridge&) = delete;

    void start();
    void pumpTcpToVsock();
    void pumpVsockToTcp();
    bool writeAllToVsock(const char* bytes, std::size_t length);
    void closeBoth();

    const TcpConnectionPtr& tcp() const { return tcp_; }
    const GuestConnectionPtr& vsock() const { return vsock_; }
    bool closed() const { return closed_.load(); }

private:
    PyCellBridge(VmPlatform& platform, TcpConnectionPtr tcp, GuestConnectionPtr vsock,
                 std::function<void(PyCellBridge*)> onClosed);

    void onTcpReceived(const Content& content, bool isComplete, const std::optional<VmError>& error);
    void onGuestReadable();
    void sendToClient(const char* bytes, std::size_t length);
    void onClientTookBytes(std::size_t length, const std::optional<VmError>& error);
    bool waitUntilGuestWritable();

    VmPlatform& platform_;
    WorkQueuePtr q_;
    std::shared_ptr<ReadSource> readSource_;
    std::atomic<bool> closed_{false};
    int fd_ = -1;
    TcpConnectionPtr tcp_;
    GuestConnectionPtr vsock_;
    std::function<void(PyCellBridge*)> onClosed_;

    std::vector<char> readBuffer_;
    std::size_t bytesInFlight_ = 0; // sent towards the client, not yet taken
    bool guestReadsPaused_ = false;
};

} // namespace vmrelay
