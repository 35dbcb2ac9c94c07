/*
 * Puts the relay's TCP interfaces on top of native listener and connection handles, so that code
 * such as the bridge deals only in vmrelay types. Each object wraps one handle, handed over at
 * construction.
 */
#pragma once

// Loopback TCP through the Network framework.
#include "vmplatform.h"

#include <Network/Network.h>

namespace vmmacos {

// A platform error as the relay carries it (domain, code, description).
vmrelay::VmError errorFrom(nw_error_t error);

class NetworkConnection : public vmrelay::TcpConnection {
public:
    explicit NetworkConnection(nw_connection_t connection) : connection_(connection) {}
    // Comes before start, because the framework delivers a connection's callbacks on this queue.
    // The bridge passes its own serial queue, so its state needs no lock.
    void setQueue(vmrelay::WorkQueuePtr queue) override;
    void setStateHandler(std::function<void(vmrelay::ConnectionState)> handler) override;
    void start() override;
    // The bridge asks for 1 to 262144 bytes and asks again only once the previous piece is written
    // to the guest.
    void receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion) override;
    // Empty content with `isComplete` set ends the outgoing stream after everything sent before
    // it.
    void send(vmrelay::Content content, bool isComplete, SendCompletion completion) override;
    void cancel() override;

private:
    nw_connection_t connection_;
    dispatch_queue_t queue_ = nil;
};

class NetworkListener : public vmrelay::TcpListener {
public:
    static std::shared_ptr<NetworkListener> create(const std::string& host, std::uint16_t port,
                                                   vmrelay::VmError* error);
    explicit NetworkListener(nw_listener_t listener) : listener_(listener) {}
    void setQueue(vmrelay::WorkQueuePtr queue) override;
    void setNewConnectionHandler(std::function<void(vmrelay::TcpConnectionPtr)> handler) override;
    void setStateHandler(std::function<void(vmrelay::ListenerState, std::optional<vmrelay::VmError>)> handler) override;
    void start() override;
    std::uint16_t port() const override;
    void cancel() override;

private:
    nw_listener_t listener_;
};

} // namespace vmmacos
