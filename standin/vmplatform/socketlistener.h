#pragma once

#include "eventloop.h"
#include "vmplatform.h"

#include <netinet/in.h>

#include <memory>

namespace vmstandin {

// A TCP listener on a loopback address. Binding happens at start(); its
// outcome, and every accepted connection, is reported on the listener's queue.
class SocketListener : public vmrelay::TcpListener, public std::enable_shared_from_this<SocketListener> {
public:
    static std::shared_ptr<SocketListener> create(const std::string& host, std::uint16_t port,
                                                  vmrelay::VmError* error);
    ~SocketListener() override;

    void setQueue(vmrelay::WorkQueuePtr queue) override;
    void setNewConnectionHandler(std::function<void(vmrelay::TcpConnectionPtr)> handler) override;
    void setStateHandler(std::function<void(vmrelay::ListenerState, std::optional<vmrelay::VmError>)> handler) override;
    void start() override;
    std::uint16_t port() const override { return port_; }
    void cancel() override;

private:
    SocketListener(int fd, const sockaddr_in& address) : fd_(fd), address_(address) {}
    void acceptPending();
    void report(vmrelay::ListenerState state, std::optional<vmrelay::VmError> error);

    int fd_;
    sockaddr_in address_;
    std::uint16_t port_ = 0;
    std::uint64_t watch_ = 0;
    bool cancelled_ = false;
    vmrelay::WorkQueuePtr queue_;
    std::shared_ptr<EventLoop> loop_; // the queue's, from start()
    std::function<void(vmrelay::TcpConnectionPtr)> newConnection_;
    std::function<void(vmrelay::ListenerState, std::optional<vmrelay::VmError>)> stateChanged_;
};

} // namespace vmstandin
