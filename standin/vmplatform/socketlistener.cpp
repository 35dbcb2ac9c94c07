/*
 * Opens a non-blocking IPv4 TCP socket, waits for clients on the event loop behind a work queue
 * and hands each accepted connection to a handler. The queue must be set before start(), which
 * takes its loop from there and queues the state reports on it. Readiness then leads to
 * acceptPending(), which accepts until accept4 yields no more and arms the watch again. cancel()
 * ends this by removing the watch and closing the socket.
 */
#include "socketlistener.h"

#include "posixerror.h"
#include "socketconnection.h"
#include "workqueues.h"

#include <arpa/inet.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vmstandin {

using vmrelay::ListenerState;

std::shared_ptr<SocketListener> SocketListener::create(const std::string& host, std::uint16_t port,
                                                       vmrelay::VmError* error)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        vmrelay::setError(error, posixError(EINVAL));
        return nullptr;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        vmrelay::setError(error, posixError(errno));
        return nullptr;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return std::shared_ptr<SocketListener>(new SocketListener(fd, address));
}

SocketListener::~SocketListener()
{
    if (watch_)
        loop_->remove(watch_);
    if (fd_ >= 0)
        ::close(fd_);
}

void SocketListener::setQueue(vmrelay::WorkQueuePtr queue)
{
    queue_ = std::move(queue);
}

void SocketListener::setNewConnectionHandler(std::function<void(vmrelay::TcpConnectionPtr)> handler)
{
    newConnection_ = std::move(handler);
}

void SocketListener::setStateHandler(
    std::function<void(ListenerState, std::optional<vmrelay::VmError>)> handler)
{
    stateChanged_ = std::move(handler);
}

void SocketListener::report(ListenerState state, std::optional<vmrelay::VmError> error)
{
    // The task holds copies of the handler and its arguments instead of this, so a report already
    // queued can still run after the listener is gone.
    auto handler = stateChanged_;
    queue_->async([handler, state, error] {
        if (handler)
            handler(state, error);
    });
}

void SocketListener::start()
{
    if (::bind(fd_, reinterpret_cast<const sockaddr*>(&address_), sizeof address_) != 0 ||
        ::listen(fd_, SOMAXCONN) != 0) {
        report(ListenerState::Failed, posixError(errno));
        return;
    }
    // The socket is asked for its address because with port 0 the system picks a free port at
    // bind; port() returns 0 until this has run.
    sockaddr_in bound = {};
    socklen_t length = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
    port_ = ntohs(bound.sin_port);

    loop_ = loopOf(queue_);
    // Held weakly so that the callback does not keep the listener alive; an event that comes after
    // its end does nothing.
    std::weak_ptr<SocketListener> weak = weak_from_this();
    watch_ = loop_->add(fd_, [weak] {
        if (auto self = weak.lock())
            self->acceptPending();
    });
    loop_->arm(watch_, EPOLLIN);
    report(ListenerState::Ready, std::nullopt);
}

void SocketListener::acceptPending()
{
    if (cancelled_)
        return;
    for (;;) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call, or a client that gave up before it was accepted, says nothing
            // about the next one waiting, so accepting goes on.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break; // EAGAIN: all taken; anything else (EMFILE) is retried on the next event
        }
        auto connection = SocketConnection::adopt(fd);
        if (newConnection_)
            newConnection_(connection);
        else
            connection->cancel();
    }
    loop_->arm(watch_, EPOLLIN);
}

void SocketListener::cancel()
{
    if (cancelled_)
        return;
    cancelled_ = true;
    if (watch_)
        loop_->remove(watch_);
    watch_ = 0;
    ::close(fd_);
    fd_ = -1;
    if (queue_)
        report(ListenerState::Cancelled, std::nullopt);
}

} // namespace vmstandin
