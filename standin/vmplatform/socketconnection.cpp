/*
 * Carries queued receives and sends over a non-blocking socket. receive() and send() append a
 * request and schedule pump(), which works through both lists on the connection's queue until the
 * socket would block, then arms the loop's watch to be called again. Finished requests collect as
 * closures in a Completions list and run after mutex_ is released. A failure or cancel() sets
 * finished_, after which pump() does nothing.
 */
#include "socketconnection.h"

#include "posixerror.h"
#include "workqueues.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace vmstandin {

using vmrelay::ConnectionState;
using vmrelay::Content;
using vmrelay::VmError;

std::shared_ptr<SocketConnection> SocketConnection::adopt(int fd)
{
    return std::shared_ptr<SocketConnection>(new SocketConnection(fd));
}

SocketConnection::~SocketConnection()
{
    closeSocket();
}

void SocketConnection::closeSocket()
{
    // The watch goes before the descriptor is closed, since the number may be reused at once by
    // another open. Both fields are reset so that the destructor can follow cancel() without
    // closing twice.
    if (watch_)
        loop_->remove(watch_);
    watch_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

void SocketConnection::setQueue(vmrelay::WorkQueuePtr queue)
{
    std::lock_guard<std::mutex> lock(mutex_);
    queue_ = std::move(queue);
}

void SocketConnection::setStateHandler(std::function<void(ConnectionState)> handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    stateHandler_ = std::move(handler);
}

void SocketConnection::start()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (started_ || finished_ || !queue_)
            return;
        started_ = true;
        // The socket is watched by the queue's own loop: readiness runs the
        // pump right there.
        loop_ = loopOf(queue_);
        std::weak_ptr<SocketConnection> weak = weak_from_this();
        watch_ = loop_->add(fd_, [weak] {
            if (auto self = weak.lock())
                self->pump();
        });
        auto handler = stateHandler_;
        // Queued ahead of the first pump, so on a serial queue the Ready report precedes any
        // completion.
        queue_->async([handler] {
            if (handler)
                handler(ConnectionState::Ready);
        });
    }
    // Picks up requests made before start(), whose own schedulePump() calls returned early. It
    // takes mutex_ itself, so the lock above must be released first.
    schedulePump();
}

void SocketConnection::receive(std::size_t minimum, std::size_t maximum, ReceiveCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        receives_.push_back(PendingReceive{minimum, maximum, std::move(completion), nullptr, 0});
    }
    schedulePump();
}

void SocketConnection::send(Content content, bool isComplete, SendCompletion completion)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sends_.push_back(PendingSend{std::move(content), isComplete, std::move(completion)});
    }
    schedulePump();
}

void SocketConnection::cancel()
{
    Completions done;
    vmrelay::WorkQueuePtr queue;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
        // failAll() adds no Failed report for ECANCELED, so this path reports Cancelled alone,
        // after the completions of the pending requests.
        failAll(posixError(ECANCELED), done);
        closeSocket();
        auto handler = stateHandler_;
        done.push_back([handler] {
            if (handler)
                handler(ConnectionState::Cancelled);
        });
        queue = queue_;
    }
    if (queue)
        queue->async([done = std::move(done)] {
            for (const auto& completion : done)
                completion();
        });
}

// Requests made one after the other (a send per guest read) share one pump.
void SocketConnection::schedulePump()
{
    vmrelay::WorkQueuePtr queue;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!started_ || finished_ || pumpScheduled_)
            return;
        pumpScheduled_ = true;
        queue = queue_;
    }
    std::weak_ptr<SocketConnection> weak = weak_from_this();
    queue->async([weak] {
        if (auto self = weak.lock())
            self->pump();
    });
}

void SocketConnection::pump()
{
    Completions done;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared before the lists are read: a request added later schedules a pump of its own.
        pumpScheduled_ = false;
        if (!started_ || finished_)
            return;
        bool wantRead = false;
        bool wantWrite = false;
        // A failed receive has already emptied sends_ through failAll(), so the sends are skipped.
        if (pumpReceives(done, wantRead) && pumpSends(done, wantWrite)) {
            const std::uint32_t events = (wantRead ? EPOLLIN | EPOLLRDHUP : 0u) | (wantWrite ? EPOLLOUT : 0u);
            if (events)
                loop_->arm(watch_, events);
        }
    }
    // Outside the lock: completions start the next receive or send.
    for (const auto& completion : done)
        completion();
}

bool SocketConnection::pumpReceives(Completions& done, bool& wantRead)
{
    while (!receives_.empty()) {
        PendingReceive& pending = receives_.front();
        // After end of input a receive completes with whatever it has gathered, even below its
        // minimum, and those behind it complete empty, all with the flag set to true.
        if (peerFinished_) {
            const std::size_t filled = pending.filled;
            Content content = filled ? Content::fromBlock(std::move(pending.buffer), filled) : Content();
            done.push_back([completion = std::move(pending.completion), content] { completion(content, true, {}); });
            receives_.pop_front();
            continue;
        }
        // Allocated when the request reaches the front and kept with it across pumps, so a partly
        // filled one goes on at filled.
        if (!pending.buffer)
            pending.buffer.reset(new char[pending.maximum]);
        const ssize_t got = ::recv(fd_, pending.buffer.get() + pending.filled, pending.maximum - pending.filled, 0);
        if (got > 0) {
            pending.filled += static_cast<std::size_t>(got);
            // With minimum 4 and maximum 10, a first recv() of 3 bytes loops to read up to 7 more;
            // 2 more bring filled to 5, which is delivered without waiting for 10.
            if (pending.filled >= pending.minimum) {
                Content content = Content::fromBlock(std::move(pending.buffer), pending.filled);
                done.push_back(
                    [completion = std::move(pending.completion), content] { completion(content, false, {}); });
                receives_.pop_front();
            }
            continue;
        }
        if (got == 0) {
            peerFinished_ = true;
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            wantRead = true;
            // True, not false: sends can still move while no input is waiting.
            return true;
        }
        failAll(posixError(errno), done);
        return false;
    }
    return true;
}

bool SocketConnection::pumpSends(Completions& done, bool& wantWrite)
{
    while (!sends_.empty()) {
        PendingSend& pending = sends_.front();
        const auto& regions = pending.content.regions();
        if (pending.region < regions.size()) {
            const Content::Region& region = regions[pending.region];
            const ssize_t put = ::send(fd_, region.data + pending.offset, region.size - pending.offset, MSG_NOSIGNAL);
            // Take regions of 5 and 3 bytes: 5 sent moves on to region 1 at offset 0, 2 more give
            // offset 2, and the next call offers the last byte. An empty region is done with 0
            // sent.
            if (put >= 0) {
                pending.offset += static_cast<std::size_t>(put);
                if (pending.offset == region.size) {
                    ++pending.region;
                    pending.offset = 0;
                }
                continue;
            }
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wantWrite = true;
                return true;
            }
            failAll(posixError(errno), done);
            return false;
        }
        // Reached once the regions are all written, so the peer sees end of input after the last
        // byte; a complete send with no content only shuts the write side.
        if (pending.isComplete && !writeShut_) {
            ::shutdown(fd_, SHUT_WR);
            writeShut_ = true;
        }
        done.push_back([completion = std::move(pending.completion)] { completion(std::nullopt); });
        sends_.pop_front();
    }
    return true;
}

void SocketConnection::failAll(const VmError& error, Completions& done)
{
    const bool wasFinished = finished_;
    finished_ = true;
    for (PendingReceive& pending : receives_)
        done.push_back([completion = std::move(pending.completion), error] { completion(Content(), false, error); });
    receives_.clear();
    for (PendingSend& pending : sends_)
        done.push_back([completion = std::move(pending.completion), error] { completion(error); });
    sends_.clear();
    // Failed is reported at most once, and not for a cancel(), which reports its own state.
    if (!wasFinished && error.code != ECANCELED) {
        auto handler = stateHandler_;
        done.push_back([handler] {
            if (handler)
                handler(ConnectionState::Failed);
        });
    }
}

} // namespace vmstandin
