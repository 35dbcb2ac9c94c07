#pragma once

#include "eventloop.h"
#include "vmplatform.h"

#include <deque>
#include <memory>
#include <mutex>

namespace vmstandin {

// An accepted TCP connection on a non-blocking socket. Reads and writes happen
// on the connection's queue when its event loop reports the socket ready;
// every completion and state change runs on that queue.
class SocketConnection : public vmrelay::TcpConnection, public std::enable_shared_from_this<SocketConnection> {
public:
    static std::shared_ptr<SocketConnection> adopt(int fd);
    ~SocketConnection() override;

    void setQueue(vmrelay::WorkQueuePtr queue) override;
    void setStateHandler(std::function<void(vmrelay::ConnectionState)> handler) override;
    void start() override;
    void receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion) override;
    void send(vmrelay::Content content, bool isComplete, SendCompletion completion) override;
    void cancel() override;

private:
    explicit SocketConnection(int fd) : fd_(fd) {}

    struct PendingReceive {
        std::size_t minimum;
        std::size_t maximum;
        ReceiveCompletion completion;
        std::unique_ptr<char[]> buffer;
        std::size_t filled = 0;
    };
    struct PendingSend {
        vmrelay::Content content;
        bool isComplete;
        SendCompletion completion;
        std::size_t region = 0;
        std::size_t offset = 0;
    };
    using Completions = std::vector<vmrelay::Task>;

    void schedulePump();
    void pump();
    // Each returns false when the socket failed (pending work then failed too).
    bool pumpReceives(Completions& done, bool& wantRead);
    bool pumpSends(Completions& done, bool& wantWrite);
    void failAll(const vmrelay::VmError& error, Completions& done);
    void closeSocket();

    std::mutex mutex_;
    int fd_;
    std::uint64_t watch_ = 0;
    vmrelay::WorkQueuePtr queue_;
    std::shared_ptr<EventLoop> loop_; // the queue's, from start()
    std::function<void(vmrelay::ConnectionState)> stateHandler_;
    std::deque<PendingReceive> receives_;
    std::deque<PendingSend> sends_;
    bool started_ = false;
    bool pumpScheduled_ = false;
    bool finished_ = false; // failed or cancelled
    bool cancelled_ = false;
    bool peerFinished_ = false;
    bool writeShut_ = false;
};

} // namespace vmstandin
