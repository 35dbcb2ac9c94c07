#pragma once

#include "vmplatform.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vmrelay {

// One relayed connection: copies the client's bytes to the guest connection and
// the guest's bytes back, on its own serial queue, until either side ends.
// Every piece of its work runs on that queue; completions that arrive after the
// bridge has gone or closed do nothing.
//
// Neither direction blocks the queue: a write the guest cannot take yet waits
// for the guest socket to become writable (and ends the bridge after 5 s
// without progress), so the guest's answer keeps flowing to the client while
// the client is still sending. Each direction holds a bounded amount: one
// client receive on the way in, kMaximumBytesInFlight on the way out.
class PyCellBridge : public std::enable_shared_from_this<PyCellBridge> {
public:
    // `onClosed` runs on the bridge's queue once, from closeBoth.
    static std::shared_ptr<PyCellBridge> initWithTcp(VmPlatform& platform, TcpConnectionPtr tcp,
                                                     GuestConnectionPtr vsock,
                                                     std::function<void(PyCellBridge*)> onClosed = {});
    ~PyCellBridge();
    PyCellBridge(const PyCellBridge&) = delete;
    PyCellBridge& operator=(const PyCellBridge&) = delete;

    // Starts the client connection and both directions (on the bridge's queue).
    void start();
    // Ends both sides; the guest connection is closed once the platform has
    // stopped watching its descriptor.
    void closeBoth();

    const TcpConnectionPtr& tcp() const { return tcp_; }
    const GuestConnectionPtr& vsock() const;
    bool closed() const { return closed_.load(); }

private:
    PyCellBridge(VmPlatform& platform, TcpConnectionPtr tcp, GuestConnectionPtr vsock,
                 std::function<void(PyCellBridge*)> onClosed);

    enum class WriteResult { Done, WouldBlock, Failed };
    struct GuestSide;

    void startOnQueue();
    void pumpTcpToVsock();
    void pumpVsockToTcp();
    std::shared_ptr<DescriptorSource> watchGuest(std::shared_ptr<DescriptorSource> source);
    void onTcpReceived(const Content& content, bool isComplete, const std::optional<VmError>& error);
    void continueWriting();
    WriteResult writeAllToVsock();
    void watchForStall();
    void onGuestReadable();
    void sendToClient(std::size_t length);
    void onClientTookBytes(std::size_t length, const std::optional<VmError>& error);

    VmPlatform& platform_;
    WorkQueuePtr q_;
    std::shared_ptr<DescriptorSource> readSource_;
    std::shared_ptr<DescriptorSource> writeSource_;
    std::atomic<bool> closed_{false};
    int fd_ = -1;
    TcpConnectionPtr tcp_;
    std::shared_ptr<GuestSide> guest_; // the guest connection, closed once unwatched
    std::function<void(PyCellBridge*)> onClosed_;

    // Client to guest: the received piece still being written.
    Content pending_;
    std::size_t pendingRegion_ = 0;
    std::size_t pendingOffset_ = 0;
    bool clientFinished_ = false; // with the pending piece, the client's last
    std::chrono::steady_clock::time_point lastWriteProgress_;
    bool stallCheckScheduled_ = false;

    // Guest to client.
    std::unique_ptr<char[]> readBlock_; // the next guest read goes here
    std::size_t bytesInFlight_ = 0; // sent towards the client, not yet taken
    bool guestReadsPaused_ = false;
};

} // namespace vmrelay
